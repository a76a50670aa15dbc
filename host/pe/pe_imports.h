// Import binding: every slot of the image's import address tables gets an address.
#pragma once

#include <string>

#include "pe_headers.h"
#include "pe_mapping.h"

namespace pxhost::pe {

// Binds each imported function or object to the host's own implementation; one the host
// does not provide is bound to a function that names it and aborts when called.
bool bindImports(const MappedImage& image, const Headers& headers, std::string* error);

}  // namespace pxhost::pe
