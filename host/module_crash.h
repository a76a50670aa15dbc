// What a thread is doing inside a plug-in, for the report of a crash there: each call of
// the reference host into a plug-in names itself ("MOD_OPEN", "process", "GUI_IDLE"...),
// and a fatal signal on a thread inside such a call becomes one line, "the module crashed
// in MOD_OPEN: segmentation fault", instead of a silent end.
#pragma once

#include <cstdint>
#include <memory>

namespace pxhost {

// Marks the calling thread as inside a call into a plug-in while it lives. `subject` is
// "the module" or "the plug-in" (its registry); `unbound` says the module's MOD_OPEN did
// not ask for its pins, the mark of an open() that left out its base class's.
class PluginCall {
public:
    PluginCall(const char* subject, const char* call, bool unbound = false);
    ~PluginCall();
    PluginCall(const PluginCall&) = delete;
    PluginCall& operator=(const PluginCall&) = delete;

private:
    const PluginCall* m_outer;
    const char* m_subject;
    const char* m_call;
    bool m_unbound;

    friend int describeCrash(int signal_number, char* text, int size);
};

// The names of the requests of the audio and panel sides; "request" for codes without one.
const char* audioRequestName(int32_t code);
const char* guiRequestName(int32_t code);

// Writes "the module crashed in MOD_OPEN: segmentation fault" (with "; does open() call the
// base class?" for an unbound module) into `text`, for a fatal signal on this thread;
// answers its length, or 0 when the thread is not inside a plug-in. Async-signal-safe.
int describeCrash(int signal_number, char* text, int size);

// A signal stack of the calling thread's own while it lives, so that a plug-in that
// overflows this thread's stack is reported as any other crash rather than ending the
// process without a word. A thread the host starts to call plug-ins makes one first; the
// thread that called handleCrashes has one already.
class CrashStack {
public:
    CrashStack();
    ~CrashStack();
    CrashStack(const CrashStack&) = delete;
    CrashStack& operator=(const CrashStack&) = delete;

private:
    std::unique_ptr<char[]> m_stack;
};

// Receives the description of a crash; must be async-signal-safe and may end the process.
using CrashReporter = void (*)(const char* text, int length);

// Handles SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on every thread: inside a plug-in,
// `reporter` gets the description and the process ends with status 1 (no core file);
// elsewhere the signal takes its usual course. Replaces the reporter of an earlier call.
void handleCrashes(CrashReporter reporter);

}  // namespace pxhost
