#include "pe_image.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "code_name.h"
#include "pe_call_stack.h"
#include "pe_debug_symbols.h"
#include "pe_exports.h"
#include "pe_imports.h"
#include "pe_relocations.h"
#include "pe_unwind.h"
#include "win32_thread_block.h"

namespace pxhost::pe {
namespace {

using EntryPoint = int32_t(__attribute__((stdcall)) *)(void* image, uint32_t reason,
                                                       void* reserved);

// Loaded images by base address, for GetProcAddress on their handles. Never destroyed:
// an image held by a static object of the program is unloaded during the program's exit.
std::map<const void*, const PeImage*>& loadedImages() {
    static auto* images = new std::map<const void*, const PeImage*>;
    return *images;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

bool readFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot open the file";
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

std::unique_ptr<PeImage> PeImage::load(const std::string& path, std::string* error) {
    std::vector<uint8_t> file;
    Headers headers;
    // The thread block is installed before any code of the image can run. Each step sets the error
    // itself, so a failure only has to return null.
    if (!readFile(path, &file, error) ||
        !readHeaders(Bytes(file.data(), file.size()), &headers, error) ||
        !win32::installThreadBlock(error)) {
        return nullptr;
    }
    std::unique_ptr<MappedImage> mapped =
        MappedImage::map(Bytes(file.data(), file.size()), headers, error);
    // Protection comes last because binding writes addresses into the image, whose sections may
    // become read-only here.
    if (!mapped || !applyRelocations(*mapped, headers, error) ||
        !bindImports(*mapped, headers, error) || !mapped->protect(headers, error)) {
        return nullptr;
    }
    std::unique_ptr<PeImage> image(new PeImage(std::move(headers), std::move(mapped), path));
    // If the attach fails, the destructor of this object still removes it from the map and frees
    // its memory.
    if (!image->attach(error)) {
        return nullptr;
    }
    return image;
}

PeImage::PeImage(Headers headers, std::unique_ptr<MappedImage> image, std::string path)
    : m_headers(std::move(headers)), m_image(std::move(image)), m_path(std::move(path)) {
    // The real-time watch names callers in the images: the dynamic loader knows none.
    static const bool named = (pxrt::addCodeNamer(&PeImage::nameLoadedCode), true);
    (void)named;
    loadedImages()[m_image->base()] = this;
    // What a real-time finding walks up through to name the image's own function.
    for (const Section& section : m_headers.sections) {
        if ((section.characteristics & kSectionMemRead) == 0) {
            continue;
        }
        const uint8_t* begin = m_image->base() + section.virtual_address;
        const SectionKind kind =
            (section.characteristics & kSectionMemExecute) != 0 ? SectionKind::kCode
            : looksLikeFrameInfo(begin, section.virtual_size)   ? SectionKind::kFrames
                                                                : SectionKind::kData;
        addImageSection(begin, begin + section.virtual_size, kind, m_image->base());
    }
}

// TLS callbacks run before the entry point on attach, and after it on detach.
bool PeImage::attach(std::string* error) {
    // No code of the image has run if this fails, so no detach is owed.
    if (!m_tls.setUp(*m_image, m_headers, error)) {
        return false;
    }
    m_tls.callCallbacks(*m_image, kDllProcessAttach);
    if (!callEntry(kDllProcessAttach)) {
        // As the system does: a refused attach is followed by the detach.
        callEntry(kDllProcessDetach);
        m_tls.callCallbacks(*m_image, kDllProcessDetach);
        *error = "the entry point answered FALSE to the process attach";
        return false;
    }
    // Set only after an accepted attach; the destructor tests it, so the detach that follows a
    // refused one is not sent twice.
    m_attached = true;
    return true;
}

// An image without an entry point counts as having accepted. The answer matters only for the
// attach; callers ignore it for the detach.
bool PeImage::callEntry(uint32_t reason) const {
    if (m_headers.entry_point == 0) {
        return true;
    }
    const auto entry = reinterpret_cast<EntryPoint>(m_image->base() + m_headers.entry_point);
    return entry(m_image->base(), reason, nullptr) != 0;
}

PeImage::~PeImage() {
    if (m_attached) {
        callEntry(kDllProcessDetach);
        m_tls.callCallbacks(*m_image, kDllProcessDetach);
    }
    for (const Section& section : m_headers.sections) {
        removeImageSection(m_image->base() + section.virtual_address);
    }
    loadedImages().erase(m_image->base());
}

void* PeImage::symbol(const char* name) const {
    const uint32_t rva =
        findExport(m_image->bytes(), m_headers.directories[kDirectoryExport], name);
    return rva != 0 ? m_image->base() + rva : nullptr;
}

// The module must be the exact base address; an address further inside an image finds nothing.
void* PeImage::exportOf(const void* module, const char* name) {
    const auto found = loadedImages().find(module);
    return found != loadedImages().end() ? found->second->symbol(name) : nullptr;
}

std::optional<std::string> PeImage::nameLoadedCode(const void* address) {
    // A return address lies just after its call, and when the call ends a function that is already
    // the next function. The byte before it belongs to the call, so the lookup uses that byte and
    // the printed offsets add the 1 back.
    const auto* byte = static_cast<const uint8_t*>(address) - 1;
    // The first base above the byte; the entry before it is the only image that can contain the
    // byte, and the size check below decides whether it does.
    auto after = loadedImages().upper_bound(byte);
    if (after == loadedImages().begin()) {
        return std::nullopt;
    }
    const PeImage& image = *std::prev(after)->second;
    const auto rva = static_cast<uint32_t>(byte - image.m_image->base());
    if (rva >= image.m_headers.size_of_image) {
        return std::nullopt;
    }
    const std::string file_name = std::filesystem::path(image.m_path).filename().string();
    if (const auto function = debugFunctionAt(image.m_path, rva)) {
        // i386 C and C++ names carry a leading underscore.
        const std::string& name = function->name;
        // Only one underscore is dropped, so __ZN4Gain becomes _ZN4Gain, the start the demangler's
        // scheme uses.
        return pxrt::demangled(name.starts_with('_') ? name.substr(1) : name) + "+" +
               hex(function->offset + 1) + " in " + file_name;
    }
    // Without symbols the RVA places the code; an export before it in its section says
    // which code follows the export.
    std::string name = file_name + "+" + hex(rva + 1);
    // The search starts at the section's own address, so an export of another section is never
    // named. For return RVA 0x1A2C and an export at 0x158C the text says 0x4a0 past it.
    for (const Section& section : image.m_headers.sections) {
        if (rva < section.virtual_address ||
            rva - section.virtual_address >= section.virtual_size) {
            continue;
        }
        const auto near =
            exportAtOrBelow(image.m_image->bytes(), image.m_headers.directories[kDirectoryExport],
                            section.virtual_address, rva);
        if (near) {
            name += " (" + hex(rva + 1 - near->rva) + " past the export " +
                    pxrt::demangled(near->name) + ")";
        }
    }
    return name;
}

}  // namespace pxhost::pe
