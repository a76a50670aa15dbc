// KERNEL32: modules. The host program is the one module besides the loaded images: its
// handle answers GetProcAddress with what the program exports (px_host_clock_ms among
// them). Other libraries are never loaded; asking for one answers NULL.
#include <dlfcn.h>

#include "pe_image.h"
#include "win32_runtime.h"

namespace pxhost::win32 {
namespace {

constexpr uintptr_t kOrdinalLimit = 0x10000;  // a "name" below this is an ordinal

char host_module_tag;

void* moduleByName(const void* name) {
    if (name == nullptr) {
        return hostModule();
    }
    setLastError(kErrorModNotFound);
    return nullptr;
}

PX_WINAPI void* GetModuleHandleA(const char* name) { return moduleByName(name); }
PX_WINAPI void* GetModuleHandleW(const uint16_t* name) { return moduleByName(name); }

PX_WINAPI void* LoadLibraryA(const char* /*name*/) {
    setLastError(kErrorModNotFound);
    return nullptr;
}
PX_WINAPI void* LoadLibraryW(const uint16_t* /*name*/) {
    setLastError(kErrorModNotFound);
    return nullptr;
}

// Only LoadLibrary's handles may be freed, and it hands out none.
PX_WINAPI Bool FreeLibrary(void* /*module*/) {
    setLastError(kErrorInvalidHandle);
    return kFalse;
}

PX_WINAPI void* GetProcAddress(void* module, const char* name) {
    void* found = nullptr;
    if (reinterpret_cast<uintptr_t>(name) < kOrdinalLimit) {
        found = nullptr;
    } else if (module == hostModule()) {
        found = hostExport(name);
    } else {
        found = pe::PeImage::exportOf(module, name);
    }
    if (found == nullptr) {
        setLastError(kErrorProcNotFound);
    }
    return found;
}

// VirtualQuery and VirtualProtect are absent on purpose: the runtime calls them only to
// apply pseudo-relocations, which the libraries do not carry, so a library that needs them
// reaches the missing-import report instead of half-done page bookkeeping.
const Export kTable[] = {
    {"GetModuleHandleA", reinterpret_cast<void*>(&GetModuleHandleA)},
    {"GetModuleHandleW", reinterpret_cast<void*>(&GetModuleHandleW)},
    {"LoadLibraryA", reinterpret_cast<void*>(&LoadLibraryA)},
    {"LoadLibraryW", reinterpret_cast<void*>(&LoadLibraryW)},
    {"FreeLibrary", reinterpret_cast<void*>(&FreeLibrary)},
    {"GetProcAddress", reinterpret_cast<void*>(&GetProcAddress)},
};

}  // namespace

void* hostModule() { return &host_module_tag; }

// The program's exports only: a symbol of a shared library it links is not one of them.
void* hostExport(const char* name) {
    void* symbol = dlsym(RTLD_DEFAULT, name);
    Dl_info found{};
    Dl_info program{};
    if (symbol == nullptr || dladdr(symbol, &found) == 0 ||
        dladdr(reinterpret_cast<void*>(&hostExport), &program) == 0 ||
        found.dli_fbase != program.dli_fbase) {
        return nullptr;
    }
    return symbol;
}

extern const std::span<const Export> kKernel32Modules{kTable};

}  // namespace pxhost::win32
