// Looking up the functions a PE32 image exports by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pe_format.h"
#include "pe_headers.h"

namespace pxhost::pe {

// The RVA of the function exported as `name`; 0 when the image exports no such name or
// forwards it to another library (which this host does not load).
uint32_t findExport(Bytes image, const Directory& exports, const char* name);

struct NearExport {
    std::string name;
    uint32_t rva;
};

// The export with the highest RVA in [from, rva]: the nearest name before an address.
std::optional<NearExport> exportAtOrBelow(Bytes image, const Directory& exports, uint32_t from,
                                          uint32_t rva);

}  // namespace pxhost::pe
