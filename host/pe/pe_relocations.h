// Base relocations: moving an image that could not be mapped at its preferred base.
#pragma once

#include <string>

#include "pe_headers.h"
#include "pe_mapping.h"

namespace pxhost::pe {

// Adds the distance between the image's address and its preferred base to every
// address the relocation table lists (type HIGHLOW; ABSOLUTE entries only pad blocks).
bool applyRelocations(const MappedImage& image, const Headers& headers, std::string* error);

}  // namespace pxhost::pe
