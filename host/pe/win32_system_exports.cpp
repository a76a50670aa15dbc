/*
 * Answers whether a name belongs to a Windows system library, using fixed name lists rather than
 * the tables of what the host implements.
 */
#include "win32_system_exports.h"

#include <strings.h>

#include <algorithm>
#include <array>

namespace pxhost::win32 {
namespace {

struct SystemLibrary {
    const char* name;
    const std::span<const std::string_view>* exports;
};

const std::array<SystemLibrary, 2> kSystemLibraries{{
    {"KERNEL32.dll", &kKernel32SystemExports},
    {"msvcrt.dll", &kMsvcrtSystemExports},
}};

}  // namespace

const char* systemLibrary(const std::string& dll) {
    for (const SystemLibrary& library : kSystemLibraries) {
        if (strcasecmp(library.name, dll.c_str()) == 0) {
            // The table's spelling is returned, so "kernel32.DLL" gives "KERNEL32.dll", a literal
            // that outlives the argument.
            return library.name;
        }
    }
    return nullptr;
}

bool systemExports(const char* library, const std::string& name) {
    for (const SystemLibrary& system : kSystemLibraries) {
        if (strcasecmp(system.name, library) == 0) {
            // The lists must stay sorted by byte value, capitals before underscore before small
            // letters, or the search can miss a name.
            return std::binary_search(system.exports->begin(), system.exports->end(),
                                      std::string_view(name));
        }
    }
    return false;
}

}  // namespace pxhost::win32
