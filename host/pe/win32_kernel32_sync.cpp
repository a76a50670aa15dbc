// KERNEL32: critical sections, semaphores and waiting, for a host that runs the
// libraries on one thread: a lock is a count of nested entries, a semaphore a count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "win32_runtime.h"
#include "win32_thread_block.h"

namespace pxhost::win32 {
namespace {

// The layout of the system's critical section record, which the libraries allocate.
struct CriticalSection {
    void* debug_info;
    int32_t lock_count;
    int32_t recursion_count;
    uint32_t owning_thread;
    void* lock_semaphore;
    uint32_t spin_count;
};
static_assert(sizeof(CriticalSection) == 24);

constexpr int32_t kUnlocked = -1;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 0x102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kInfinite = 0xFFFFFFFF;

struct Semaphore {
    int32_t count;
    int32_t maximum;
};

// Handles are small multiples of four, as the system's are. Never destroyed: an image
// unloaded during the program's exit may still close its handles.
std::map<uintptr_t, Semaphore>& semaphores() {
    static auto* open = new std::map<uintptr_t, Semaphore>;
    return *open;
}
uintptr_t next_handle = 4;

Semaphore* semaphoreOf(void* handle) {
    const auto found = semaphores().find(reinterpret_cast<uintptr_t>(handle));
    if (found == semaphores().end()) {
        setLastError(kErrorInvalidHandle);
        return nullptr;
    }
    return &found->second;
}

PX_WINAPI void InitializeCriticalSection(CriticalSection* section) {
    *section = CriticalSection{};
    section->lock_count = kUnlocked;
}

PX_WINAPI void DeleteCriticalSection(CriticalSection* section) { *section = CriticalSection{}; }

PX_WINAPI void EnterCriticalSection(CriticalSection* section) {
    const WatchedCall watched("EnterCriticalSection", pxrt::CallKind::kLock,
                              __builtin_return_address(0));
    ++section->lock_count;
    ++section->recursion_count;
    section->owning_thread = threadBlock().thread_id;
}

PX_WINAPI void LeaveCriticalSection(CriticalSection* section) {
    if (section->recursion_count <= 0) {
        std::fprintf(stderr, "pxhost: LeaveCriticalSection on a section nobody entered\n");
        std::abort();
    }
    --section->lock_count;
    if (--section->recursion_count == 0) {
        section->owning_thread = 0;
    }
}

PX_WINAPI void* CreateSemaphoreW(void* /*attributes*/, int32_t initial, int32_t maximum,
                                 const uint16_t* /*name*/) {
    if (maximum <= 0 || initial < 0 || initial > maximum) {
        setLastError(kErrorInvalidParameter);
        return nullptr;
    }
    const uintptr_t handle = next_handle;
    next_handle += 4;
    semaphores()[handle] = {initial, maximum};
    return reinterpret_cast<void*>(handle);
}

PX_WINAPI Bool ReleaseSemaphore(void* handle, int32_t release, int32_t* previous) {
    Semaphore* semaphore = semaphoreOf(handle);
    if (semaphore == nullptr) {
        return kFalse;
    }
    if (release <= 0 || release > semaphore->maximum - semaphore->count) {
        setLastError(kErrorTooManyPosts);
        return kFalse;
    }
    if (previous != nullptr) {
        *previous = semaphore->count;
    }
    semaphore->count += release;
    return kTrue;
}

// No other thread can release the semaphore: a wait on an empty one times out at once,
// and an endless one would never end, so it is reported and aborted.
PX_WINAPI uint32_t WaitForSingleObject(void* handle, uint32_t milliseconds) {
    const WatchedCall watched("WaitForSingleObject", pxrt::CallKind::kLock,
                              __builtin_return_address(0));
    Semaphore* semaphore = semaphoreOf(handle);
    if (semaphore == nullptr) {
        return kWaitFailed;
    }
    if (semaphore->count > 0) {
        --semaphore->count;
        return kWaitObject0;
    }
    if (milliseconds == kInfinite) {
        std::fprintf(stderr, "pxhost: endless wait on a semaphore no thread can release\n");
        std::abort();
    }
    return kWaitTimeout;
}

PX_WINAPI Bool CloseHandle(void* handle) {
    if (semaphores().erase(reinterpret_cast<uintptr_t>(handle)) == 0) {
        setLastError(kErrorInvalidHandle);
        return kFalse;
    }
    return kTrue;
}

PX_WINAPI void Sleep(uint32_t milliseconds) {
    const WatchedCall watched("Sleep", pxrt::CallKind::kSleep, __builtin_return_address(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

const Export kTable[] = {
    {"InitializeCriticalSection", reinterpret_cast<void*>(&InitializeCriticalSection)},
    {"DeleteCriticalSection", reinterpret_cast<void*>(&DeleteCriticalSection)},
    {"EnterCriticalSection", reinterpret_cast<void*>(&EnterCriticalSection)},
    {"LeaveCriticalSection", reinterpret_cast<void*>(&LeaveCriticalSection)},
    {"CreateSemaphoreW", reinterpret_cast<void*>(&CreateSemaphoreW)},
    {"ReleaseSemaphore", reinterpret_cast<void*>(&ReleaseSemaphore)},
    {"WaitForSingleObject", reinterpret_cast<void*>(&WaitForSingleObject)},
    {"CloseHandle", reinterpret_cast<void*>(&CloseHandle)},
    {"Sleep", reinterpret_cast<void*>(&Sleep)},
};

}  // namespace

extern const std::span<const Export> kKernel32Sync{kTable};

}  // namespace pxhost::win32
