// SIGINT, SIGTERM and SIGHUP to pxhost: the child process it is waiting for is killed at
// once (a plug-in may block every signal there), temporary files are removed, and the
// program ends by the signal, unless the command writes reports first (validate), in which
// case the signal is only recorded and the command ends by it once they are written.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <string>

namespace pxcli {

// How a run answers an interruption while its scope lasts.
enum class InterruptionAnswer {
    kEnd,     // remove temporary files, kill the child, end the program by the signal
    kReport,  // record it: the run ends with its report, then as the command decides
};

// The one handler of SIGINT, SIGTERM and SIGHUP, installed for a run and the dispositions
// before it put back after it; one ignored when pxhost started (nohup) stays ignored.
// Scopes nest: an inner one answers until it ends. Called on the main thread.
class InterruptionScope {
public:
    explicit InterruptionScope(InterruptionAnswer answer);
    ~InterruptionScope();
    InterruptionScope(const InterruptionScope&) = delete;
    InterruptionScope& operator=(const InterruptionScope&) = delete;

private:
    std::array<struct sigaction, 3> m_before{};
    int m_answer_before = 0;
};

// The signal that interrupted the run, 0 while none has.
int interruption();
// Ends the program by the signal itself, as one it does not handle would, once standard
// output is flushed: its parent
// learns of the interruption (a shell's loop stops; the status shows 128 + the number).
[[noreturn]] void endByInterruption(int signal_number);

// "SIGTERM" for SIGTERM; "signal N" for a signal that is not an interruption.
std::string signalName(int signal_number);
// "not run: interrupted by SIGTERM": the reports' words for what an interruption left out.
std::string interruptedNote(int signal_number);

// The child an interruption kills; 0 for none.
void setRunningChild(pid_t child);
// In a new child: the signal mask and the interruptions' dispositions pxhost started with.
void restoreInheritedSignals();

}  // namespace pxcli
