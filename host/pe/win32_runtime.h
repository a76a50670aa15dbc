// The host's own small implementations of what the Windows libraries import from the
// system (KERNEL32.dll, stdcall) and from the C runtime (msvcrt.dll, cdecl). The host may
// run a library on two threads (its audio side and its GUI side): locks and waits are real.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pe_call_stack.h"
#include "realtime_watch.h"

namespace pxhost::win32 {

#define PX_WINAPI __attribute__((stdcall))

using Bool = int32_t;
constexpr Bool kTrue = 1;
constexpr Bool kFalse = 0;

struct Export {
    const char* name;
    void* address;  // a function of ours, or a data object for data imports
};

// Tables of one library each, spread over files by subject.
extern const std::span<const Export> kKernel32Sync;
extern const std::span<const Export> kKernel32Handles;
extern const std::span<const Export> kKernel32Modules;
extern const std::span<const Export> kKernel32Thread;
extern const std::span<const Export> kKernel32Text;
extern const std::span<const Export> kKernel32Time;
extern const std::span<const Export> kKernel32Debug;
extern const std::span<const Export> kMsvcrtMemory;
extern const std::span<const Export> kMsvcrtStdio;
extern const std::span<const Export> kMsvcrtRuntime;

// Every table above with the library it stands in for: what the host provides.
struct ExportTable {
    const char* library;
    const std::span<const Export>* exports;
};
extern const std::span<const ExportTable> kExportTables;

// The pseudo-handles Windows answers for "the calling process" and "the calling thread".
inline void* const kCurrentProcess = reinterpret_cast<void*>(intptr_t{-1});
inline void* const kCurrentThread = reinterpret_cast<void*>(intptr_t{-2});

// A call the audio side must not make, counted once under the Windows function's name in
// the calling thread's real-time watch; the host's own work for it is not counted again.
// `caller` is the Windows function's return address, in the file that called it, and
// `stack` its caller's stack pointer (__builtin_dwarf_cfa()), from where the calls that led
// to it are found (pe_call_stack.h).
class WatchedCall {
public:
    WatchedCall(const char* name, pxrt::CallKind kind, const void* caller, const void* stack)
        : m_counted((pxrt::count(name, kind, caller, stack, &pe::imageCallers), true)) {}

private:
    bool m_counted;
    pxrt::Paused m_paused;  // made after the count
};

// Error codes GetLastError answers.
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorModNotFound = 126;
constexpr uint32_t kErrorProcNotFound = 127;
constexpr uint32_t kErrorTooManyPosts = 298;
constexpr uint32_t kErrorNoUnicodeTranslation = 1113;

// The calling thread's last error, as SetLastError leaves it.
void setLastError(uint32_t code);

// What `dll`!`name` binds to (library names compare without regard to case); null when
// the host does not provide it.
void* findImport(const std::string& dll, const std::string& name);

// A function that reports `dll`!`name` as not provided by this host (see below) and aborts.
void* missingImport(const std::string& dll, const std::string& name);

// Gets "uses msvcrt.dll!_msize, which pxhost cannot run" (kMissingImportEnd ends it) when
// an image calls such a function; the process aborts if it returns. By default it prints
// the message on standard error.
inline constexpr const char* kMissingImportEnd = ", which pxhost cannot run";
using MissingImportHandler = void (*)(const char* message);
void setMissingImportHandler(MissingImportHandler handler);

// A function or object the host program exports by `name`; null when it exports none.
void* hostExport(const char* name);

// The handle GetModuleHandle(NULL) answers: the host program itself.
void* hostModule();

}  // namespace pxhost::win32
