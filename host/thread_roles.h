// Which thread may make a call, in the ABI's words: [ui] the user-interface thread, the one
// that made the object keeping the roles; [audio] the thread that plays the audio side,
// bound when it starts playing (until then, and where one thread does both, the
// user-interface thread); [lockstep] either, the user-interface thread only while the
// audio thread waits for it in lockstep; [any] and [before open] are not checked. In
// builds with PX_THREAD_CHECKS (debug and test builds), a call on the wrong thread names
// the call and aborts: a fault of the host, not of a module.
#pragma once

#include <atomic>
#include <thread>

namespace pxhost {

enum class ThreadRole { kUi, kAudio, kLockstep };

class ThreadRoles {
public:
    // [ui] The calling thread is the user-interface thread.
    ThreadRoles();

    // [audio] The calling thread plays the audio side from now on.
    void bindAudio() { m_audio.store(std::this_thread::get_id(), std::memory_order_relaxed); }
    // [ui] The audio thread has ended: the user-interface thread plays whatever is left.
    void unbindAudio() { m_audio.store(std::thread::id(), std::memory_order_relaxed); }
    // [before open] Whether the audio thread waits while the user-interface thread reads
    // the audio side's data (the offline driver), or plays on (a live run).
    void setLockstep(bool lockstep) { m_lockstep = lockstep; }

    // [any] Whether the calling thread may make a call of `role`.
    bool allows(ThreadRole role) const;
    // [any] Aborts, naming `call`, when the calling thread may not make it.
    void check(ThreadRole role, const char* call) const {
#ifdef PX_THREAD_CHECKS
        if (!allows(role)) {
            fail(role, call);
        }
#else
        (void)role;
        (void)call;
#endif
    }

private:
    [[noreturn]] static void fail(ThreadRole role, const char* call);

    std::thread::id m_ui;
    std::atomic<std::thread::id> m_audio{};
    bool m_lockstep = false;
};

}  // namespace pxhost
