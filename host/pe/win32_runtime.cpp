/*
 * Binds an import to the host's own function or object: the library name picks rows of one list
 * without regard to case, and the import name is then compared exactly within their tables.
 */
#include "win32_runtime.h"

#include <strings.h>

#include <cstring>

namespace pxhost::win32 {
namespace {

const ExportTable kTables[] = {
    {"KERNEL32.dll", &kKernel32Sync},    {"KERNEL32.dll", &kKernel32Handles},
    {"KERNEL32.dll", &kKernel32Modules}, {"KERNEL32.dll", &kKernel32Thread},
    {"KERNEL32.dll", &kKernel32Text},    {"KERNEL32.dll", &kKernel32Time},
    {"KERNEL32.dll", &kKernel32Debug},   {"msvcrt.dll", &kMsvcrtMemory},
    {"msvcrt.dll", &kMsvcrtStdio},       {"msvcrt.dll", &kMsvcrtRuntime},
};

}  // namespace

extern const std::span<const ExportTable> kExportTables{kTables};

void* findImport(const std::string& dll, const std::string& name) {
    for (const ExportTable& table : kExportTables) {
        if (strcasecmp(table.library, dll.c_str()) != 0) {
            continue;
        }
        // KERNEL32.dll has seven rows and msvcrt.dll three, so a table without the name only moves
        // the search on.
        for (const Export& e : *table.exports) {
            if (name == e.name) {
                return e.address;
            }
        }
    }
    return nullptr;
}

}  // namespace pxhost::win32
