// KERNEL32: exception handlers and the debugger. The host raises no Windows exceptions and
// is no debugger: a vectored handler is registered and never called, and a debug string
// has no one to read it (as on Windows without a debugger).
#include <algorithm>
#include <vector>

#include "win32_runtime.h"

namespace pxhost::win32 {
namespace {

using VectoredHandler = int32_t(PX_WINAPI*)(void* exception_pointers);

// The handles answered are the registrations themselves; never freed, as an image may
// remove its handler while the program exits.
std::vector<VectoredHandler*>& handlers() {
    static auto* registered = new std::vector<VectoredHandler*>;
    return *registered;
}

PX_WINAPI void* AddVectoredExceptionHandler(uint32_t /*first*/, VectoredHandler handler) {
    handlers().push_back(new VectoredHandler(handler));
    return handlers().back();
}

PX_WINAPI uint32_t RemoveVectoredExceptionHandler(void* handle) {
    const auto found = std::find(handlers().begin(), handlers().end(), handle);
    if (found == handlers().end()) {
        return 0;
    }
    delete *found;
    handlers().erase(found);
    return 1;
}

PX_WINAPI Bool IsDebuggerPresent() { return kFalse; }
PX_WINAPI void OutputDebugStringA(const char* /*text*/) {}

const Export kTable[] = {
    {"AddVectoredExceptionHandler", reinterpret_cast<void*>(&AddVectoredExceptionHandler)},
    {"RemoveVectoredExceptionHandler", reinterpret_cast<void*>(&RemoveVectoredExceptionHandler)},
    {"IsDebuggerPresent", reinterpret_cast<void*>(&IsDebuggerPresent)},
    {"OutputDebugStringA", reinterpret_cast<void*>(&OutputDebugStringA)},
};

}  // namespace

extern const std::span<const Export> kKernel32Debug{kTable};

}  // namespace pxhost::win32
