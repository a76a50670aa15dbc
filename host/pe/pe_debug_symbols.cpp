/*
 * Names the function that starts nearest at or before an address of a PE image, from the COFF
 * symbols of a separate debug file. The image is read only for its .gnu_debuglink section, which
 * names that file; debugFileOf looks for it near the image, and debugFunctionAt then scans its
 * symbols. Coff reads both files, since they share the same headers. Without a link, a debug file
 * or valid PE headers there is no answer.
 */
#include "pe_debug_symbols.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "pe_format.h"

namespace pxhost::pe {
namespace {

constexpr const char* kDebugLinkSection = ".gnu_debuglink";

// A file that cannot be opened gives an empty vector rather than an error.
std::vector<uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text ends at the first zero, after `most` bytes or at the file's end, whichever comes first.
// A name that fills its field thus needs no zero: ".textbss" with a limit of 8 comes back whole.
// An offset outside the file gives an empty string.
std::string textAt(Bytes file, size_t at, size_t most) {
    if (!file.has(at, 1)) {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(file.at(at));
    return std::string(text, strnlen(text, std::min(most, file.size() - at)));
}

// The COFF file header and section table of a PE file, and its string table.
struct Coff {
    Bytes file;
    size_t header = 0;     // the file header
    size_t sections = 0;   // the section table
    size_t strings = 0;    // the string table, after the symbols
    uint32_t symbols = 0;  // where the symbols start
    // Auxiliary records are counted too, so this is the number of table rows, not of named
    // symbols.
    uint32_t symbol_count = 0;
    uint16_t section_count = 0;

    static std::optional<Coff> read(Bytes file) {
        if (file.u16(0) != kDosMagic) {
            return std::nullopt;
        }
        Coff coff{file};
        const uint32_t pe = file.u32(kDosNewHeaderOffset);
        if (file.u32(pe) != kPeSignature || !file.has(pe, kFileHeaderOffset + kFileHeaderSize)) {
            return std::nullopt;
        }
        coff.header = pe + kFileHeaderOffset;
        coff.section_count = file.u16(coff.header + kFileNumberOfSections);
        // The optional header differs in size between 32-bit and 64-bit images, so its size is
        // taken from the file to find the table after it.
        coff.sections =
            coff.header + kFileHeaderSize + file.u16(coff.header + kFileSizeOfOptionalHeader);
        coff.symbols = file.u32(coff.header + kFilePointerToSymbolTable);
        coff.symbol_count = file.u32(coff.header + kFileNumberOfSymbols);
        // The string table follows the last symbol: 10 symbols of 18 bytes starting at 1000 put it
        // at 1180. The count is widened first so that, where size_t has 64 bits, the product does
        // not wrap at 32.
        coff.strings = coff.symbols + size_t{coff.symbol_count} * kSymbolSize;
        return coff;
    }

    size_t section(size_t index) const { return sections + index * kSectionHeaderSize; }

    // A name of 8 bytes at most, or "/N" (sections) or four zero bytes and N (symbols) for
    // the string at offset N of the string table.
    std::string sectionName(size_t index) const {
        // The 14 characters of kDebugLinkSection do not fit the field, so that name comes as a
        // reference: "/4" is the string at strings + 4. A lone "/" is taken as a plain name.
        const std::string name = textAt(file, section(index), kSectionNameSize);
        return name.size() > 1 && name[0] == '/'
                   ? textAt(file, strings + std::strtoul(name.c_str() + 1, nullptr, 10),
                            file.size())
                   : name;
    }
    std::string symbolName(size_t at) const {
        return file.u32(at) == 0 ? textAt(file, strings + file.u32(at + 4), file.size())
                                 : textAt(file, at, kSectionNameSize);
    }
};

std::optional<std::filesystem::path> debugFileOf(const std::filesystem::path& image_path,
                                                 const Coff& image) {
    for (size_t s = 0; s < image.section_count; ++s) {
        if (image.sectionName(s) != kDebugLinkSection) {
            continue;
        }
        // The section's data starts with the file name; textAt stops at its zero, ahead of the
        // checksum that follows.
        const std::string name =
            textAt(image.file, image.file.u32(image.section(s) + kSectionPointerToRawData),
                   image.file.size());
        const std::filesystem::path folder = image_path.parent_path();
        // For /a/bin/x.dll and the name x.debug this tries /a/bin/x.debug, /a/bin/.debug/x.debug
        // and /a/debug/x.debug, and the first regular file wins.
        for (const auto& candidate :
             {folder / name, folder / ".debug" / name, folder.parent_path() / "debug" / name}) {
            if (!name.empty() && std::filesystem::is_regular_file(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<DebugFunction> debugFunctionAt(const std::string& image_path, uint32_t rva) {
    const std::vector<uint8_t> image_bytes = readAll(image_path);
    const auto image = Coff::read(Bytes(image_bytes.data(), image_bytes.size()));
    const auto debug_path = image ? debugFileOf(image_path, *image) : std::nullopt;
    if (!debug_path) {
        return std::nullopt;
    }
    const std::vector<uint8_t> debug_bytes = readAll(*debug_path);
    const auto debug = Coff::read(Bytes(debug_bytes.data(), debug_bytes.size()));
    if (!debug) {
        return std::nullopt;
    }
    // The scan assumes no order of the symbols, so it goes through the whole table. With starts
    // 0x1000, 0x1060 and 0x1040, an rva of 0x1050 gives the one at 0x1040 and the offset 0x10. Of
    // two functions with the same start the first stays.
    std::optional<DebugFunction> nearest;
    uint32_t nearest_start = 0;
    for (uint32_t i = 0; i < debug->symbol_count; ++i) {
        const size_t at = debug->symbols + size_t{i} * kSymbolSize;
        // A table that runs past the file's end stops the scan, and the nearest function found so
        // far still counts.
        if (!debug->file.has(at, kSymbolSize)) {
            break;
        }
        // The number is signed: 0 and below mark undefined, absolute and debugging symbols, which
        // have no section to add to. Sections count from 1, so number 1 is row 0 of the table.
        const auto section = static_cast<int16_t>(debug->file.u16(at + kSymbolSectionNumber));
        const bool function =
            (debug->file.u16(at + kSymbolType) & kSymbolDerivedTypeMask) == kSymbolTypeFunction;
        if (function && section >= 1 && section <= debug->section_count) {
            // A symbol's value is relative to its section: 0x40 in a section at 0x1000 starts at
            // 0x1040.
            const uint32_t start =
                debug->file.u32(debug->section(static_cast<size_t>(section - 1)) +
                                kSectionVirtualAddress) +
                debug->file.u32(at + kSymbolValue);
            if (start <= rva && (!nearest || start > nearest_start)) {
                nearest = DebugFunction{debug->symbolName(at), rva - start};
                nearest_start = start;
            }
        }
        // This adds to the loop's own step: after row 5 with one auxiliary record comes row 7.
        // Otherwise row 6 would be misread as a symbol.
        i += *debug->file.at(at + kSymbolNumberOfAux);  // auxiliary records follow
    }
    // Symbol sizes are not consulted, so an rva beyond the function's last byte still gets it,
    // with a larger offset.
    return nearest;
}

}  // namespace pxhost::pe
