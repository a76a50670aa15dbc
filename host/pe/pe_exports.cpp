#include "pe_exports.h"

#include <cstring>

namespace pxhost::pe {

uint32_t findExport(Bytes image, const Directory& exports, const char* name) {
    if (exports.size == 0 || !image.has(exports.rva, kExportAddressOfNameOrdinals + 4)) {
        return 0;
    }
    const size_t dir = exports.rva;
    const uint32_t function_count = image.u32(dir + kExportNumberOfFunctions);
    const uint32_t name_count = image.u32(dir + kExportNumberOfNames);
    const uint32_t functions = image.u32(dir + kExportAddressOfFunctions);
    const uint32_t names = image.u32(dir + kExportAddressOfNames);
    const uint32_t ordinals = image.u32(dir + kExportAddressOfNameOrdinals);
    const size_t length = std::strlen(name);
    for (uint32_t i = 0; i < name_count; ++i) {
        const uint32_t name_rva = image.u32(names + size_t{i} * 4);
        if (!image.has(name_rva, length + 1) ||
            std::memcmp(image.at(name_rva), name, length + 1) != 0) {
            continue;
        }
        const uint16_t index = image.u16(ordinals + size_t{i} * 2);
        if (index >= function_count || !image.has(functions + size_t{index} * 4, 4)) {
            return 0;
        }
        const uint32_t rva = image.u32(functions + size_t{index} * 4);
        const bool forwarded = rva >= exports.rva && rva - exports.rva < exports.size;
        return forwarded || !image.has(rva, 1) ? 0 : rva;
    }
    return 0;
}

}  // namespace pxhost::pe
