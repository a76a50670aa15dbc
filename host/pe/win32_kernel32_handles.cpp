// KERNEL32: the objects a library waits on (semaphores, events, threads' handles), their
// handles, and the waits. Waits are real, with their time-outs, as another thread of the
// host may release what one waits for; a thread's handle is never signalled, since every
// thread that has one outlives the library's calls.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "win32_runtime.h"
#include "win32_thread_block.h"

namespace pxhost::win32 {
namespace {

constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 0x102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
// Same bits as kWaitFailed, but this one is a time-out passed in and the other an answer passed
// out.
constexpr uint32_t kInfinite = 0xFFFFFFFF;
// Also the size of the fixed array in wait(), so the check there must come before the array is
// filled.
constexpr uint32_t kMaximumWaitObjects = 64;
constexpr uint32_t kDuplicateCloseSource = 1;
// Starting above zero keeps a null handle from ever naming the first object.
constexpr uintptr_t kFirstHandle = 4;
constexpr uintptr_t kHandleStep = 4;  // handles are multiples of four, as the system's are

// One record serves all three kinds, so that a wait can mix them. A count above zero means
// signalled, except for threads, whose count plays no part.
struct Object {
    enum class Kind { kSemaphore, kEvent, kThread } kind;
    int32_t count = 0;  // a semaphore's count; an event's 1 when signalled
    int32_t maximum = 0;
    bool manual_reset = false;

    bool signalled() const { return kind != Kind::kThread && count > 0; }
    // Call only on a signalled object, with the table's mutex held. A semaphore goes from 3 to 2
    // and an auto-reset event from 1 to 0, while a manual-reset event stays at 1 and lets further
    // waits through.
    void take() {
        if (kind == Kind::kSemaphore || !manual_reset) {
            --count;
        }
    }
};

// Never destroyed: an image unloaded during the program's exit may still close its handles.
struct Handles {
    // Guards the map, the next handle and the fields of the objects in the map. The methods below
    // do not lock it themselves; their callers must hold it.
    std::mutex mutex;
    // One condition for all objects: a waiter wakes on a change to any of them and tests its own
    // again.
    std::condition_variable changed;
    // Several handles may share one object, which lives until the last of them is closed.
    std::map<uintptr_t, std::shared_ptr<Object>> open;
    uintptr_t next = kFirstHandle;

    void* add(std::shared_ptr<Object> object) {
        // Numbers only move forward, so a closed handle is not handed out again for another
        // object.
        const uintptr_t handle = next;
        next += kHandleStep;
        open[handle] = std::move(object);
        return reinterpret_cast<void*>(handle);
    }
    // The object of `handle`, or null with the last error set.
    Object* find(void* handle) {
        const auto found = open.find(reinterpret_cast<uintptr_t>(handle));
        if (found == open.end()) {
            setLastError(kErrorInvalidHandle);
            return nullptr;
        }
        // A bare pointer that does not keep the object alive; it holds good only while some handle
        // to the object stays open.
        return found->second.get();
    }
};
Handles& handles() {
    static auto* table = new Handles;
    return *table;
}

void* create(Object object) {
    Handles& table = handles();
    const std::lock_guard<std::mutex> locked(table.mutex);
    return table.add(std::make_shared<Object>(object));
}

PX_WINAPI void* CreateSemaphoreW(void* /*attributes*/, int32_t initial, int32_t maximum,
                                 const void* /*name*/) {
    // Keeps 0 <= count <= maximum from the start, which ReleaseSemaphore relies on for its
    // subtraction.
    if (maximum <= 0 || initial < 0 || initial > maximum) {
        setLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return create({Object::Kind::kSemaphore, initial, maximum});
}

PX_WINAPI void* CreateEventW(void* /*attributes*/, Bool manual_reset, Bool initially_set,
                             const void* /*name*/) {
    // An event is a count that is either 0 or 1, so the waits need no separate case for it.
    return create({Object::Kind::kEvent, initially_set ? 1 : 0, 1, manual_reset != kFalse});
}

PX_WINAPI Bool ReleaseSemaphore(void* handle, int32_t release, int32_t* previous) {
    Handles& table = handles();
    const std::lock_guard<std::mutex> locked(table.mutex);
    Object* semaphore = table.find(handle);
    // A handle of another kind is refused like an unknown one, so an event's count cannot be
    // raised here.
    if (semaphore == nullptr || semaphore->kind != Object::Kind::kSemaphore) {
        setLastError(kErrorInvalidHandle);
        return kFalse;
    }
    // Comparing with the room left avoids the overflow that count + release could have. With count
    // 3 and maximum 5, releasing 2 succeeds, while releasing 3 fails and leaves the count at 3.
    if (release <= 0 || release > semaphore->maximum - semaphore->count) {
        setLastError(kErrorTooManyPosts);
        return kFalse;
    }
    if (previous != nullptr) {
        *previous = semaphore->count;
    }
    semaphore->count += release;
    // Wakes all waiters, since a single wake-up could go to a thread waiting for some other
    // object.
    table.changed.notify_all();
    return kTrue;
}

Bool setEvent(void* handle, int32_t count) {
    Handles& table = handles();
    const std::lock_guard<std::mutex> locked(table.mutex);
    Object* event = table.find(handle);
    if (event == nullptr || event->kind != Object::Kind::kEvent) {
        setLastError(kErrorInvalidHandle);
        return kFalse;
    }
    // The count is assigned and not added to, so setting an event twice still lets only one wait
    // through when it is auto-reset.
    event->count = count;
    table.changed.notify_all();
    return kTrue;
}
PX_WINAPI Bool SetEvent(void* handle) { return setEvent(handle, 1); }
PX_WINAPI Bool ResetEvent(void* handle) { return setEvent(handle, 0); }

// Waits for one of `objects` (or all of them) to be signalled, and takes it (or them).
uint32_t wait(std::span<void* const> objects, bool all, uint32_t milliseconds) {
    if (objects.empty() || objects.size() > kMaximumWaitObjects) {
        setLastError(kErrorInvalidParameter);
        return kWaitFailed;
    }
    Handles& table = handles();
    // Held from the lookup to the answer, except while the condition sleeps, so handles are
    // resolved and objects taken in one consistent state.
    std::unique_lock<std::mutex> locked(table.mutex);
    std::array<Object*, kMaximumWaitObjects> storage{};
    const std::span<Object*> found(storage.data(), objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        found[i] = table.find(objects[i]);
        // One unknown handle fails the whole wait before anything is taken; find() has set the
        // last error.
        if (found[i] == nullptr) {
            return kWaitFailed;
        }
    }
    // Objects stay alive while waited for: CloseHandle during a wait is the caller's fault.
    std::optional<uint32_t> answer;
    // Runs with the mutex held, so testing and taking are one step and two waiters cannot take the
    // same count.
    const auto ready = [&] {
        if (all) {
            // Nothing is taken until all are signalled at once; a waiter never holds some objects
            // while it waits for the rest.
            if (!std::all_of(found.begin(), found.end(),
                             [](Object* o) { return o->signalled(); })) {
                return false;
            }
            std::for_each(found.begin(), found.end(), [](Object* o) { o->take(); });
            answer = kWaitObject0;
            return true;
        }
        // The lowest index wins when several are signalled: if the objects at 1 and 2 are ready,
        // only the one at 1 is taken and the answer is 1.
        for (size_t i = 0; i < found.size(); ++i) {
            if (found[i]->signalled()) {
                found[i]->take();
                answer = kWaitObject0 + static_cast<uint32_t>(i);
                return true;
            }
        }
        return false;
    };
    // The infinite value must not reach wait_for, which would treat it as some 49 days. A time-out
    // of 0 tests the objects once and returns without sleeping.
    if (milliseconds == kInfinite) {
        table.changed.wait(locked, ready);
    } else if (!table.changed.wait_for(locked, std::chrono::milliseconds(milliseconds), ready)) {
        return kWaitTimeout;
    }
    // Set whenever ready() has returned true, the only way to get here.
    return *answer;
}

PX_WINAPI uint32_t WaitForSingleObject(void* handle, uint32_t milliseconds) {
    const WatchedCall watched("WaitForSingleObject", pxrt::CallKind::kLock,
                              __builtin_return_address(0), __builtin_dwarf_cfa());
    return wait({&handle, 1}, false, milliseconds);
}

PX_WINAPI uint32_t WaitForMultipleObjects(uint32_t count, void* const* handles, Bool all,
                                          uint32_t milliseconds) {
    const WatchedCall watched("WaitForMultipleObjects", pxrt::CallKind::kLock,
                              __builtin_return_address(0), __builtin_dwarf_cfa());
    return wait({handles, count}, all != kFalse, milliseconds);
}

bool isPseudoHandle(void* handle) { return handle == kCurrentProcess || handle == kCurrentThread; }

PX_WINAPI Bool CloseHandle(void* handle) {
    // Pseudo-handles are constants without an entry in the table, so closing one succeeds and
    // changes nothing.
    if (isPseudoHandle(handle)) {
        return kTrue;
    }
    Handles& table = handles();
    const std::lock_guard<std::mutex> locked(table.mutex);
    // Removes this handle only; the object goes with its last handle.
    if (table.open.erase(reinterpret_cast<uintptr_t>(handle)) == 0) {
        setLastError(kErrorInvalidHandle);
        return kFalse;
    }
    return kTrue;
}

// Within this process only: the current thread's pseudo-handle becomes a real handle of it,
// another handle a second handle of the same object.
PX_WINAPI Bool DuplicateHandle(void* /*source_process*/, void* source, void* /*target_process*/,
                               void** target, uint32_t /*access*/, Bool /*inherit*/,
                               uint32_t options) {
    Handles& table = handles();
    const std::lock_guard<std::mutex> locked(table.mutex);
    std::shared_ptr<Object> object;
    if (source == kCurrentThread) {
        // Each duplication makes a new thread object, which no wait will find signalled.
        object = std::make_shared<Object>(Object{Object::Kind::kThread});
    } else {
        const auto found = table.open.find(reinterpret_cast<uintptr_t>(source));
        if (found == table.open.end()) {
            setLastError(kErrorInvalidHandle);
            return kFalse;
        }
        // The shared pointer is copied before the source may be erased, so the object survives
        // when that was its only handle. Closing the source 8 while next is 12 leaves the object
        // under 12 alone.
        object = found->second;
        if (options & kDuplicateCloseSource) {
            table.open.erase(found);
        }
    }
    if (target != nullptr) {
        *target = table.add(object);
    }
    return kTrue;
}

PX_WINAPI Bool GetHandleInformation(void* handle, uint32_t* flags) {
    Handles& table = handles();
    const std::lock_guard<std::mutex> locked(table.mutex);
    // find() is called for its check and for the last error it sets; pseudo-handles must skip it,
    // as they are not in the table.
    if (!isPseudoHandle(handle) && table.find(handle) == nullptr) {
        return kFalse;
    }
    *flags = 0;
    return kTrue;
}

// The A and W names can share one function because the name argument, the only one whose text type
// differs, is ignored.
const Export kTable[] = {
    {"CreateSemaphoreA", reinterpret_cast<void*>(&CreateSemaphoreW)},
    {"CreateSemaphoreW", reinterpret_cast<void*>(&CreateSemaphoreW)},
    {"CreateEventA", reinterpret_cast<void*>(&CreateEventW)},
    {"CreateEventW", reinterpret_cast<void*>(&CreateEventW)},
    {"ReleaseSemaphore", reinterpret_cast<void*>(&ReleaseSemaphore)},
    {"SetEvent", reinterpret_cast<void*>(&SetEvent)},
    {"ResetEvent", reinterpret_cast<void*>(&ResetEvent)},
    {"WaitForSingleObject", reinterpret_cast<void*>(&WaitForSingleObject)},
    {"WaitForMultipleObjects", reinterpret_cast<void*>(&WaitForMultipleObjects)},
    {"CloseHandle", reinterpret_cast<void*>(&CloseHandle)},
    {"DuplicateHandle", reinterpret_cast<void*>(&DuplicateHandle)},
    {"GetHandleInformation", reinterpret_cast<void*>(&GetHandleInformation)},
};

}  // namespace

// Without extern, a const at namespace scope would be private to this file and could not be linked
// from another.
extern const std::span<const Export> kKernel32Handles{kTable};

}  // namespace pxhost::win32
