// The real-time watch: counts the calls a thread makes that an audio callback must not make
// (allocations, locks and waits, sleeps, file and console I/O), while the thread is inside
// a stretch the host watches. Nothing here allocates, locks or waits itself, so the watch
// may run on the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pxrt {

enum class CallKind { kAllocation, kLock, kSleep, kIo };

// The calls counted in one watched stretch of work, by function name. Fixed room, so
// that counting never allocates; names beyond it are counted in `others`.
struct Tally {
    static constexpr size_t kRoom = 32;
    // Return addresses kept of a name's first call: its own, then those of the calls that
    // led to it, innermost first, as far as a walk up the stack found them.
    static constexpr size_t kCallerDepth = 8;
    struct Entry {
        const char* name = nullptr;  // a text that lives as long as the program
        CallKind kind = CallKind::kAllocation;
        uint64_t count = 0;
        const void* first_callers[kCallerDepth] = {};  // null after the last one known
    };
    Entry entries[kRoom];
    size_t used = 0;
    uint64_t others = 0;

    uint64_t total() const;
    uint64_t total(CallKind kind) const;
    void clear() { *this = Tally{}; }
};

// Counts a call of `name` into the calling thread's tally, if it has one; `caller` is the
// call's return address (__builtin_return_address(0) in the called function), kept for
// the first call of each name and named only when the tally is described.
void count(const char* name, CallKind kind, const void* caller);
// Finds, for the first call of a name, the return addresses of the calls that led to a call
// whose own return address is `innermost`, from `stack`, the caller's stack pointer (the
// address just above where `innermost` lies): fills `callers` with `innermost` and those
// after it, innermost first, at most `room` of them, and answers how many. Called on the
// watched thread inside the call: it must not allocate, lock or wait.
using CallerWalk = size_t (*)(const void* innermost, const void* stack, const void** callers,
                              size_t room);
// The same as count() above, where the caller's callers are found by `walk` when the name
// is first counted.
void count(const char* name, CallKind kind, const void* caller, const void* stack, CallerWalk walk);

// The calling thread's tally: null when it is not watched.
Tally* watched();

// While alive, the calling thread's calls are counted into `tally` (null: into what they
// were counted into already). Restores what was counted into before.
class Watching {
public:
    explicit Watching(Tally* tally);
    ~Watching();
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

protected:
    struct Pause {};
    // Counts into `instead`, null counting nothing.
    Watching(Pause, Tally* instead);

private:
    Tally* m_before;
};

// While alive, nothing the calling thread calls is counted: the host's own work inside a
// watched stretch (a callback answered, a Windows function the host provides, which counts
// itself once under its own name).
class Paused : public Watching {
public:
    Paused() : Watching(Pause{}, nullptr) {}
};

// While alive, the calling thread's calls are counted into `host`, the tally of the host's
// own stretch that a module's entry interrupted (null: not counted): the host answering a
// module's callback on the audio thread is the host's work there.
class HostWork : public Watching {
public:
    explicit HostWork(Tally* host) : Watching(Pause{}, host) {}
};

// Whether the C library's and the C++ runtime's functions are watched in this program
// (interposer.cpp linked in, and no sanitizer or debugger taking them over): tried once.
bool interposed();

// "malloc 512 times, free 512 times" of the calls of `kind`; empty when there are none.
std::string describe(const Tally& tally, CallKind kind);
// Where each function of `kind` was first called from: "malloc first from Gain::process(int,
// int)+0x2c in gain.so, ..."; empty when there are none (a caller in no file the host can
// name is left out). A caller inside the runtime's own allocation code (operator new, the
// standard library's internals) is passed over for the first one known outside it, which
// is the code that asked for the call. Reads files: call it only once the watched work is
// over.
std::string describeCallers(const Tally& tally, CallKind kind);

const char* kindName(CallKind kind);

}  // namespace pxrt
