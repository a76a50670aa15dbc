// Plug-in entry points and the module registry mechanism.
//
// Each plug-in lists its modules in one constexpr table of PXModuleRow and
// instantiates the two exported entry points with PX_MODULE_MAIN(table):
//
//   getModuleProperties(index, properties) -> 1 for a registry row, else 0
//   makeModule(index, kind, host callback, host pointer) -> record or null
//
// Nothing else of the library is visible to the host.
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <type_traits>

#include "PXGUI_base.h"
#include "PXModule_base.h"
#include "px_records.h"
#include "px_rules.h"

using PXMakeAudio = PXMod_struct_base2* (*)(PXHostCallback, void*) noexcept;
using PXMakeGui = PXGUI_struct_base* (*)(PXGUIHostCallback, void*) noexcept;

struct PXModuleRow {
    const char* name;
    const char* id;
    const char* about;
    bool writes_flags;  // rows that set flags and flags2; the others leave them untouched
    int32_t flags;
    int32_t flags2;
    PXMakeAudio make_audio;  // kind 1
    PXMakeGui make_gui;      // kind 2, or null when the module has no GUI side
};

// Builds an object with operator new and answers its record. Memory that cannot be
// obtained answers null, as an unknown row does; no exception reaches the host.
template <typename Audio>
PXMod_struct_base2* px_make_audio(PXHostCallback callback, void* host_ptr) noexcept {
    auto* module = new (std::nothrow) Audio(callback, host_ptr);
    return module != nullptr ? module->getAeffect() : nullptr;
}

template <typename Gui>
PXGUI_struct_base* px_make_gui(PXGUIHostCallback callback, void* host_ptr) noexcept {
    auto* gui = new (std::nothrow) Gui(callback, host_ptr);
    return gui != nullptr ? gui->getAeffect() : nullptr;
}

class PXModuleMain {
public:
    static int32_t getModuleProperties(std::span<const PXModuleRow> rows, int32_t index,
                                       PXModuleProperties* properties) noexcept;
    static void* makeModule(std::span<const PXModuleRow> rows, int32_t index, int32_t kind,
                            void* host_callback, void* host_ptr) noexcept;
};

#ifdef _WIN32
#define PX_EXPORT extern "C" __declspec(dllexport)
// The library's load notification does no work and reports success.
#define PX_LOAD_NOTIFICATION \
    extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#else
#define PX_EXPORT extern "C" __attribute__((visibility("default")))
#define PX_LOAD_NOTIFICATION
#endif

// The host passes either kind of callback through the same argument.
#define PX_MODULE_MAIN(rows)                                                                \
    PX_EXPORT int32_t getModuleProperties(int32_t index,                                    \
                                          PXModuleProperties* properties) noexcept {        \
        return PXModuleMain::getModuleProperties(rows, index, properties);                  \
    }                                                                                       \
    PX_EXPORT void* makeModule(int32_t index, int32_t kind, void* host_callback,            \
                               void* host_ptr) noexcept {                                   \
        return PXModuleMain::makeModule(rows, index, kind, host_callback, host_ptr);        \
    }                                                                                       \
    static_assert(                                                                          \
        std::is_convertible_v<decltype(&getModuleProperties), PXGetModulePropertiesEntry>); \
    static_assert(std::is_convertible_v<decltype(&makeModule), PXMakeModuleEntry>);         \
    PX_LOAD_NOTIFICATION
