// KERNEL32: thread and process identity, last error and TLS slots.
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

#include "win32_runtime.h"
#include "win32_thread_block.h"

namespace pxhost::win32 {
namespace {

constexpr uint32_t kTlsOutOfIndexes = 0xFFFFFFFF;
constexpr int32_t kThreadPriorityNormal = 0;
// The masks are 32-bit values, so processors numbered 32 and up cannot be shown in them.
constexpr uint32_t kAffinityBits = 32;

// Which slots are allocated is shared by the process, while the values live in each thread's own
// block.
std::array<bool, kTlsSlotCount> slot_used{};

// Must leave the error as it is, so a caller can read it more than once.
PX_WINAPI uint32_t GetLastError() { return threadBlock().last_error; }
PX_WINAPI void SetLastError(uint32_t code) { setLastError(code); }
// Asks the kernel for the id each time and does not read the thread block.
PX_WINAPI uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }
PX_WINAPI uint32_t GetCurrentProcessId() { return static_cast<uint32_t>(getpid()); }
PX_WINAPI void* GetCurrentThread() { return kCurrentThread; }
PX_WINAPI void* GetCurrentProcess() { return kCurrentProcess; }

// Priorities are the host's to give: every thread runs at the normal one, and a library's
// wish for another is granted in name only.
PX_WINAPI int32_t GetThreadPriority(void* /*thread*/) { return kThreadPriorityNormal; }
PX_WINAPI Bool SetThreadPriority(void* /*thread*/, int32_t /*priority*/) { return kTrue; }

// The processors this process may run on, as the system's affinity mask of them.
PX_WINAPI Bool GetProcessAffinityMask(void* /*process*/, uint32_t* process_mask,
                                      uint32_t* system_mask) {
    // Read only when the call below succeeds, as it is not initialized here.
    cpu_set_t set;
    uint32_t mask = 0;
    // The 0 stands for the calling thread. On failure the mask stays 0, and the answer falls back
    // to processor 0 alone, since an empty mask would leave a caller no processor to count on.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (uint32_t cpu = 0; cpu < kAffinityBits; ++cpu) {
            // Processors 0 and 2 give binary 101, a mask of 5.
            mask |= CPU_ISSET(cpu, &set) ? 1u << cpu : 0u;
        }
    }
    *process_mask = mask != 0 ? mask : 1u;
    *system_mask = *process_mask;
    return kTrue;
}

// Hands out the lowest free slot, so a freed index is soon used again.
PX_WINAPI uint32_t TlsAlloc() {
    for (uint32_t i = 0; i < kTlsSlotCount; ++i) {
        if (!slot_used[i]) {
            slot_used[i] = true;
            // A reused slot may hold a value from its earlier use; this thread must start from
            // null.
            threadBlock().tls_slots[i] = nullptr;
            return i;
        }
    }
    // Reached only when all slots are taken. The answer lies outside the valid range, so validSlot
    // refuses it if a caller passes it on unchecked.
    setLastError(kErrorNotEnoughMemory);
    return kTlsOutOfIndexes;
}

bool validSlot(uint32_t index) {
    // The range test comes first and keeps the array from being read out of bounds. A slot in
    // range that was never allocated, or was freed, is refused too.
    if (index < kTlsSlotCount && slot_used[index]) {
        return true;
    }
    setLastError(kErrorInvalidParameter);
    return false;
}

PX_WINAPI Bool TlsFree(uint32_t index) {
    if (!validSlot(index)) {
        return kFalse;
    }
    slot_used[index] = false;
    // Drops only the pointer; whatever it points to remains the caller's to free.
    threadBlock().tls_slots[index] = nullptr;
    return kTrue;
}

PX_WINAPI void* TlsGetValue(uint32_t index) {
    // Here null comes with the invalid-parameter error that validSlot has set.
    if (!validSlot(index)) {
        return nullptr;
    }
    // A stored null is told apart from a failure by the cleared error.
    setLastError(kErrorSuccess);
    return threadBlock().tls_slots[index];
}

PX_WINAPI Bool TlsSetValue(uint32_t index, void* value) {
    if (!validSlot(index)) {
        return kFalse;
    }
    threadBlock().tls_slots[index] = value;
    return kTrue;
}

const Export kTable[] = {
    {"GetLastError", reinterpret_cast<void*>(&GetLastError)},
    {"SetLastError", reinterpret_cast<void*>(&SetLastError)},
    {"GetCurrentThreadId", reinterpret_cast<void*>(&GetCurrentThreadId)},
    {"GetCurrentProcessId", reinterpret_cast<void*>(&GetCurrentProcessId)},
    {"GetCurrentThread", reinterpret_cast<void*>(&GetCurrentThread)},
    {"GetCurrentProcess", reinterpret_cast<void*>(&GetCurrentProcess)},
    {"GetThreadPriority", reinterpret_cast<void*>(&GetThreadPriority)},
    {"SetThreadPriority", reinterpret_cast<void*>(&SetThreadPriority)},
    {"GetProcessAffinityMask", reinterpret_cast<void*>(&GetProcessAffinityMask)},
    {"TlsAlloc", reinterpret_cast<void*>(&TlsAlloc)},
    {"TlsFree", reinterpret_cast<void*>(&TlsFree)},
    {"TlsGetValue", reinterpret_cast<void*>(&TlsGetValue)},
    {"TlsSetValue", reinterpret_cast<void*>(&TlsSetValue)},
};

}  // namespace

// Outside the unnamed namespace because the other KERNEL32 files report their failures through it.
// The code is kept per thread, so one thread's failure does not overwrite another's.
void setLastError(uint32_t code) { threadBlock().last_error = code; }

extern const std::span<const Export> kKernel32Thread{kTable};

}  // namespace pxhost::win32
