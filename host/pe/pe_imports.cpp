/*
 * Fills the import address tables of a mapped image with addresses in the host. The outer walk
 * goes through the import descriptors, one per library, and the inner one through that library's
 * slots, checking each name before its address is written. It writes straight into the mapping, so
 * it must run before the pages get their final protections. A failure leaves earlier slots filled,
 * and the caller then drops the image.
 */
#include "pe_imports.h"

#include <cstring>

#include "win32_runtime.h"
#include "win32_system_exports.h"

namespace pxhost::pe {
namespace {

// A NUL-terminated text at `rva`, or false when it runs past the image.
bool readName(Bytes bytes, size_t rva, std::string* name) {
    if (!bytes.has(rva, 1)) {
        return false;
    }
    // The search stops at the end of the image, so a text without its NUL is refused instead of
    // read past the end.
    const void* end = std::memchr(bytes.at(rva), '\0', bytes.size() - rva);
    if (end == nullptr) {
        return false;
    }
    name->assign(reinterpret_cast<const char*>(bytes.at(rva)),
                 static_cast<const char*>(end) - reinterpret_cast<const char*>(bytes.at(rva)));
    return true;
}

bool bindModule(const MappedImage& image, size_t descriptor, std::string* error) {
    const Bytes bytes = image.bytes();
    std::string dll;
    if (!readName(bytes, bytes.u32(descriptor + kImportName), &dll)) {
        *error = "an import names its library outside the image";
        return false;
    }
    // Windows would load any library; this host has only its stand-ins for these two.
    const char* library = win32::systemLibrary(dll);
    if (library == nullptr) {
        *error = "needs " + dll + ", which this host does not provide";
        return false;
    }
    const uint32_t address_table = bytes.u32(descriptor + kImportAddressTable);
    const uint32_t lookup = bytes.u32(descriptor + kImportLookupTable);
    // Without a lookup table the address table itself holds the names. Each entry is therefore
    // read before its slot is overwritten.
    const uint32_t names = lookup != 0 ? lookup : address_table;
    for (size_t slot = 0;; slot += sizeof(uint32_t)) {
        // Both tables are checked on every step, the closing zero entry included, since nothing
        // states their length.
        if (!bytes.has(names + slot, sizeof(uint32_t)) ||
            !bytes.has(address_table + slot, sizeof(uint32_t))) {
            *error = "the import table of " + dll + " runs past the image";
            return false;
        }
        const uint32_t entry = bytes.u32(names + slot);
        if (entry == 0) {
            return true;
        }
        std::string name;
        // The top bit marks an ordinal: 0x80000005 becomes "#5". Otherwise the entry is the RVA of
        // a two-byte hint followed by the name, so 0x3040 has its name at 0x3042.
        if (entry & kImportByOrdinal) {
            name = "#" + std::to_string(entry & ~kImportByOrdinal);
        } else if (!readName(bytes, size_t{entry} + kImportHintSize, &name)) {
            *error = "an import of " + dll + " has its name outside the image";
            return false;
        } else if (!win32::systemExports(library, name)) {
            // Windows refuses such an image at load ("entry point not found").
            *error = std::string(library) + " has no export \"" + name + "\"";
            return false;
        }
        void* target = win32::findImport(dll, name);
        // The name is a real export that the host lacks; loading goes on, and only a call to it
        // ends the process.
        if (target == nullptr) {
            target = win32::missingImport(library, name);
        }
        const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target));
        std::memcpy(image.base() + address_table + slot, &value, sizeof value);
    }
}

}  // namespace

bool bindImports(const MappedImage& image, const Headers& headers, std::string* error) {
    const Directory table = headers.directories[kDirectoryImport];
    if (table.size == 0) {
        return true;
    }
    for (size_t descriptor = table.rva;; descriptor += kImportDescriptorSize) {
        if (!image.bytes().has(descriptor, kImportDescriptorSize)) {
            *error = "the import directory runs past the image";
            return false;
        }
        // A descriptor with no library name closes the list; the directory's size is only tested
        // for zero.
        if (image.bytes().u32(descriptor + kImportName) == 0) {
            return true;
        }
        if (!bindModule(image, descriptor, error)) {
            return false;
        }
    }
}

}  // namespace pxhost::pe
