// Looking up a function a PE32 image exports by name.
#pragma once

#include <cstdint>

#include "pe_format.h"
#include "pe_headers.h"

namespace pxhost::pe {

// The RVA of the function exported as `name`; 0 when the image exports no such name or
// forwards it to another library (which this host does not load).
uint32_t findExport(Bytes image, const Directory& exports, const char* name);

}  // namespace pxhost::pe
