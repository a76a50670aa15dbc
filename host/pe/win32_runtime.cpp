#include "win32_runtime.h"

#include <strings.h>

#include <array>
#include <cstring>

namespace pxhost::win32 {
namespace {

struct Library {
    const char* name;
    std::array<const std::span<const Export>*, 4> tables;
};

const std::array<Library, 2> kLibraries{{
    {"KERNEL32.dll", {&kKernel32Sync, &kKernel32Modules, &kKernel32Thread, &kKernel32Text}},
    {"msvcrt.dll", {&kMsvcrtMemory, &kMsvcrtStdio, &kMsvcrtRuntime, nullptr}},
}};

}  // namespace

void* findImport(const std::string& dll, const std::string& name) {
    for (const Library& library : kLibraries) {
        if (strcasecmp(library.name, dll.c_str()) != 0) {
            continue;
        }
        for (const std::span<const Export>* table : library.tables) {
            if (table == nullptr) {
                continue;
            }
            for (const Export& e : *table) {
                if (name == e.name) {
                    return e.address;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace pxhost::win32
