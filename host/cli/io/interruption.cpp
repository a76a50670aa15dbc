/*
 * The signal handler shares its state with the rest through globals: it records the signal, kills
 * the registered child and, unless the current scope reports, ends the program. The signal mask
 * and dispositions found before the first scope are kept, so that a child can start with them.
 * g_signal is never cleared, so interruption() goes on answering the last signal handled.
 */
#include "io/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>

#include "io/atomic_file.h"

namespace pxcli {
namespace {

constexpr std::array<int, 3> kInterruptions{SIGINT, SIGTERM, SIGHUP};
constexpr int kShellSignalBase = 128;
constexpr std::array<const char*, kInterruptions.size()> kNames{"SIGINT", "SIGTERM", "SIGHUP"};

volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_reporting = 0;
std::atomic<pid_t> g_child{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read in a signal handler");

// What pxhost started with, for its children to start with again; known from the first
// scope on.
bool g_inherited_known = false;
sigset_t g_inherited_mask;
std::array<struct sigaction, kInterruptions.size()> g_inherited_actions;

extern "C" void onInterruption(int signal_number) {
    g_signal = signal_number;
    if (const pid_t child = g_child.load(); child > 0) {
        kill(child, SIGKILL);
    }
    if (g_reporting == 0) {
        removeTemporaryFiles();
        // Without the default action back in place, the raised signal would only enter this
        // handler again.
        signal(signal_number, SIG_DFL);
        raise(signal_number);  // delivered as the handler returns
    }
}

// Has to run before a handler is installed: later it would take onInterruption for the inherited
// action. The flag makes later calls keep the first answer.
void knowInherited() {
    if (g_inherited_known) {
        return;
    }
    sigprocmask(SIG_SETMASK, nullptr, &g_inherited_mask);
    for (size_t i = 0; i < kInterruptions.size(); ++i) {
        sigaction(kInterruptions[i], nullptr, &g_inherited_actions[i]);
    }
    g_inherited_known = true;
}

}  // namespace

// m_before takes whatever is in force, so an inner scope saves the outer one's handler and its
// destructor gives it back; scopes must therefore end in reverse order.
InterruptionScope::InterruptionScope(InterruptionAnswer answer) : m_answer_before(g_reporting) {
    knowInherited();
    g_reporting = answer == InterruptionAnswer::kReport ? 1 : 0;
    for (size_t i = 0; i < kInterruptions.size(); ++i) {
        sigaction(kInterruptions[i], nullptr, &m_before[i]);
        // A run started with an interruption ignored (nohup, a background job) keeps
        // ignoring it.
        if (g_inherited_actions[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onInterruption;
        sigemptyset(&action.sa_mask);
        sigaction(kInterruptions[i], &action, nullptr);
    }
}

InterruptionScope::~InterruptionScope() {
    for (size_t i = 0; i < kInterruptions.size(); ++i) {
        sigaction(kInterruptions[i], &m_before[i], nullptr);
    }
    g_reporting = m_answer_before;
}

int interruption() { return g_signal; }

void endByInterruption(int signal_number) {
    // What was printed is written before the signal ends the program.
    std::fflush(stdout);
    signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    // A blocked signal would stay pending and raise would return; the program would then leave by
    // _exit, with 143 for SIGTERM (128 + 15), instead of by the signal.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
    _exit(kShellSignalBase + signal_number);  // were the signal ignored after all
}

std::string signalName(int signal_number) {
    for (size_t i = 0; i < kInterruptions.size(); ++i) {
        if (kInterruptions[i] == signal_number) {
            return kNames[i];
        }
    }
    return "signal " + std::to_string(signal_number);
}

std::string interruptedNote(int signal_number) {
    return "not run: interrupted by " + signalName(signal_number);
}

void setRunningChild(pid_t child) { g_child.store(child); }

void restoreInheritedSignals() {
    knowInherited();
    for (size_t i = 0; i < kInterruptions.size(); ++i) {
        sigaction(kInterruptions[i], &g_inherited_actions[i], nullptr);
    }
    // The mask comes last, so that a signal pending until now meets the inherited disposition and
    // not this program's handler.
    sigprocmask(SIG_SETMASK, &g_inherited_mask, nullptr);
}

}  // namespace pxcli
