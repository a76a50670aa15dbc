// KERNEL32: critical sections, real locks, as the host may run a library's two sides on two
// threads.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "win32_runtime.h"
#include "win32_thread_block.h"

namespace pxhost::win32 {
namespace {

// The layout of the system's critical section record, which the libraries allocate.
// lock_count is -1 when free and 0 when held here (Windows counts waiters in it too;
// nothing outside these functions reads it).
struct CriticalSection {
    // Field order and sizes are fixed by the callers' memory, so even fields unused here must
    // stay.
    void* debug_info;
    int32_t lock_count;
    // How many times the owner has entered; only the owner changes it while the section is held.
    int32_t recursion_count;
    // Zero when nobody holds the section.
    uint32_t owning_thread;
    void* lock_semaphore;
    uint32_t spin_count;
};
// Six fields of four bytes each; it holds only in a 32-bit build, where pointers take four bytes.
static_assert(sizeof(CriticalSection) == 24);

constexpr int32_t kUnlocked = -1;
constexpr int32_t kLocked = 0;

// The record is plain memory of the library's, so atomic access is laid over the field and its
// type stays unchanged.
std::atomic_ref<int32_t> lockWord(CriticalSection* section) {
    return std::atomic_ref<int32_t>(section->lock_count);
}

// `value` is the expected word for a wait and the number of threads to wake for a wake. The
// private flag limits both to this process.
void futex(int32_t* word, int operation, int32_t value) {
    syscall(SYS_futex, word, operation | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0);
}

// Takes a free section for the calling thread, or enters again one it holds.
bool tryEnter(CriticalSection* section, uint32_t thread) {
    int32_t expected = kUnlocked;
    // Acquire pairs with the release store in LeaveCriticalSection, so the new owner sees what the
    // last one wrote.
    if (lockWord(section).compare_exchange_strong(expected, kLocked, std::memory_order_acquire)) {
        section->owning_thread = thread;
        section->recursion_count = 1;
        return true;
    }
    // Relaxed is enough: only this thread ever stores its own id here, so a match cannot be out of
    // date.
    if (std::atomic_ref<uint32_t>(section->owning_thread).load(std::memory_order_relaxed) ==
        thread) {
        ++section->recursion_count;
        return true;
    }
    return false;
}

PX_WINAPI void InitializeCriticalSection(CriticalSection* section) {
    *section = CriticalSection{};
    // Needed after the zeroing, as a lock count of 0 means held.
    section->lock_count = kUnlocked;
}

PX_WINAPI Bool InitializeCriticalSectionAndSpinCount(CriticalSection* section,
                                                     uint32_t spin_count) {
    InitializeCriticalSection(section);
    // Stored for the record only; EnterCriticalSection sleeps without spinning.
    section->spin_count = spin_count;
    return kTrue;
}

PX_WINAPI Bool InitializeCriticalSectionEx(CriticalSection* section, uint32_t spin_count,
                                           uint32_t /*flags*/) {
    return InitializeCriticalSectionAndSpinCount(section, spin_count);
}

// The zeroed lock count reads as held, so the section must be initialized again before it can be
// entered.
PX_WINAPI void DeleteCriticalSection(CriticalSection* section) { *section = CriticalSection{}; }

PX_WINAPI void EnterCriticalSection(CriticalSection* section) {
    const WatchedCall watched("EnterCriticalSection", pxrt::CallKind::kLock,
                              __builtin_return_address(0), __builtin_dwarf_cfa());
    const uint32_t thread = threadBlock().thread_id;
    while (!tryEnter(section, thread)) {
        futex(&section->lock_count, FUTEX_WAIT, kLocked);
    }
}

PX_WINAPI Bool TryEnterCriticalSection(CriticalSection* section) {
    const WatchedCall watched("TryEnterCriticalSection", pxrt::CallKind::kLock,
                              __builtin_return_address(0), __builtin_dwarf_cfa());
    return tryEnter(section, threadBlock().thread_id) ? kTrue : kFalse;
}

PX_WINAPI void LeaveCriticalSection(CriticalSection* section) {
    // Going on would free a section another thread may be inside, so the program stops instead.
    if (section->recursion_count <= 0 || section->owning_thread != threadBlock().thread_id) {
        std::fprintf(stderr, "pxhost: LeaveCriticalSection by a thread that did not enter\n");
        std::abort();
    }
    // A section entered twice goes from 2 to 1 here and stays held; only the leave that reaches 0
    // frees it.
    if (--section->recursion_count > 0) {
        return;
    }
    // The owner is cleared before the lock is freed. Afterwards a new owner may already have
    // written its id, which this store would wipe out.
    std::atomic_ref<uint32_t>(section->owning_thread).store(0, std::memory_order_relaxed);
    lockWord(section).store(kUnlocked, std::memory_order_release);
    // Waiters are not counted, so every final leave makes this call. All of them wake, one gets
    // the section and the others sleep again.
    futex(&section->lock_count, FUTEX_WAKE, INT_MAX);
}

const Export kTable[] = {
    {"InitializeCriticalSection", reinterpret_cast<void*>(&InitializeCriticalSection)},
    {"InitializeCriticalSectionAndSpinCount",
     reinterpret_cast<void*>(&InitializeCriticalSectionAndSpinCount)},
    {"InitializeCriticalSectionEx", reinterpret_cast<void*>(&InitializeCriticalSectionEx)},
    {"DeleteCriticalSection", reinterpret_cast<void*>(&DeleteCriticalSection)},
    {"EnterCriticalSection", reinterpret_cast<void*>(&EnterCriticalSection)},
    {"TryEnterCriticalSection", reinterpret_cast<void*>(&TryEnterCriticalSection)},
    {"LeaveCriticalSection", reinterpret_cast<void*>(&LeaveCriticalSection)},
};

}  // namespace

extern const std::span<const Export> kKernel32Sync{kTable};

}  // namespace pxhost::win32
