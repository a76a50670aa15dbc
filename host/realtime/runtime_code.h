// Which named code is the runtime's own rather than a plug-in author's: the allocation
// functions a library links in (operator new and delete, the C allocator's functions and
// their import stubs), the standard library's internals and the threads library under it. A call
// made there was asked for by the code that called into it.
#pragma once

#include <string>

namespace pxrt {

// Whether `named`, a code address as nameCode() names it ("operator new[](unsigned
// int)+0x19 in x.dll", "void std::vector<float>::_M_realloc_insert<...>(...)+0x3c in
// x.so"), lies in the runtime's own code.
bool inRuntimeCode(const std::string& named);

}  // namespace pxrt
