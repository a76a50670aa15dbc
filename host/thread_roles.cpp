/*
 * Decides whether a thread may act in a role by comparing its id with the constructing thread's
 * and the bound audio thread's.
 */
#include "thread_roles.h"

#include <cstdio>
#include <cstdlib>

namespace pxhost {

ThreadRoles::ThreadRoles() : m_ui(std::this_thread::get_id()) {}

bool ThreadRoles::allows(ThreadRole role) const {
    const std::thread::id self = std::this_thread::get_id();
    const std::thread::id audio = m_audio.load(std::memory_order_relaxed);
    // A default id means no audio thread is bound, so the constructing thread passes as audio.
    // Once another thread is bound, it fails kAudio and passes kLockstep only with m_lockstep set.
    const bool on_audio = audio == std::thread::id() ? self == m_ui : self == audio;
    switch (role) {
    case ThreadRole::kUi:
        return self == m_ui;
    case ThreadRole::kAudio:
        return on_audio;
    case ThreadRole::kLockstep:
        return on_audio || (m_lockstep && self == m_ui);
    }
    return false;
}

void ThreadRoles::fail(ThreadRole role, const char* call) {
    const char* name = role == ThreadRole::kUi      ? "[ui]"
                       : role == ThreadRole::kAudio ? "[audio]"
                                                    : "[lockstep]";
    std::fprintf(stderr, "pxhost: %s is %s, called on another thread\n", call, name);
    std::abort();
}

}  // namespace pxhost
