/*
 * Walks the export directory of a mapped image and hands each named function that passes its
 * checks to a callback. Both lookups share this walk: the search for a given name ends at the
 * first match, while the search by address goes through the whole table. Offsets are RVAs, so the
 * bytes must be those of the mapped image, not of the file on disk.
 */
#include "pe_exports.h"

#include <cstring>

namespace pxhost::pe {
namespace {

// Calls visit(name, rva) for every function exported by name, in the table's order, until
// it answers true; forwarded exports and names outside the image are skipped.
template <typename Visit>
void forEachExport(Bytes image, const Directory& exports, Visit&& visit) {
    if (exports.size == 0 || !image.has(exports.rva, kExportAddressOfNameOrdinals + 4)) {
        return;
    }
    const size_t dir = exports.rva;
    const uint32_t function_count = image.u32(dir + kExportNumberOfFunctions);
    const uint32_t name_count = image.u32(dir + kExportNumberOfNames);
    const uint32_t functions = image.u32(dir + kExportAddressOfFunctions);
    const uint32_t names = image.u32(dir + kExportAddressOfNames);
    const uint32_t ordinals = image.u32(dir + kExportAddressOfNameOrdinals);
    for (uint32_t i = 0; i < name_count; ++i) {
        const uint32_t name_rva = image.u32(names + size_t{i} * 4);
        if (!image.has(name_rva, 1)) {
            continue;
        }
        const auto* name = reinterpret_cast<const char*>(image.at(name_rva));
        const std::string_view name_text(name, strnlen(name, image.size() - name_rva));
        // The name and ordinal tables run in parallel, and the ordinal picks the function: if name
        // 2 has entry 5, its RVA is at functions + 20.
        const uint16_t index = image.u16(ordinals + size_t{i} * 2);
        if (index >= function_count || !image.has(functions + size_t{index} * 4, 4)) {
            continue;
        }
        const uint32_t rva = image.u32(functions + size_t{index} * 4);
        // An RVA inside the export directory is a forwarder text, not code: with the directory at
        // 0x5000 and size 0x200, 0x5010 is forwarded and 0x5200 is not. The first comparison keeps
        // the subtraction from wrapping.
        const bool forwarded = rva >= exports.rva && rva - exports.rva < exports.size;
        if (!forwarded && image.has(rva, 1) && visit(name_text, rva)) {
            return;
        }
    }
}

}  // namespace

uint32_t findExport(Bytes image, const Directory& exports, const char* name) {
    uint32_t found = 0;
    forEachExport(image, exports, [&](std::string_view export_name, uint32_t rva) {
        if (export_name != name) {
            return false;
        }
        found = rva;
        return true;
    });
    return found;
}

std::optional<NearExport> exportAtOrBelow(Bytes image, const Directory& exports, uint32_t from,
                                          uint32_t rva) {
    std::optional<NearExport> nearest;
    forEachExport(image, exports, [&](std::string_view name, uint32_t at) {
        // The table is not in address order, so the best so far is kept until the end. Of several
        // names for one RVA the first stays, because only a higher RVA replaces it.
        if (at >= from && at <= rva && (!nearest || at > nearest->rva)) {
            nearest = NearExport{std::string(name), at};
        }
        return false;
    });
    return nearest;
}

}  // namespace pxhost::pe
