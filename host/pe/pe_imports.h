// Import binding: every slot of the image's import address tables gets an address.
#pragma once

#include <string>

#include "pe_headers.h"
#include "pe_mapping.h"

namespace pxhost::pe {

// Binds each imported function or object to the host's own implementation; one the host
// does not provide is bound to a function that names it and ends the process when called.
// Fails, as Windows does, on a name the system library does not export, and on a library
// other than KERNEL32.dll and msvcrt.dll. Imports by ordinal cannot be checked against the
// names and are bound to that function.
bool bindImports(const MappedImage& image, const Headers& headers, std::string* error);

}  // namespace pxhost::pe
