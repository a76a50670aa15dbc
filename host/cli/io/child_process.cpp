#include "io/child_process.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include "io/atomic_file.h"
#include "io/interruption.h"
#include "module_crash.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

using Clock = std::chrono::steady_clock;

// Each item travels as "<length>:<bytes>"; the end marker cannot start an item, so a
// report that lacks it was cut short. The stop marker, followed by one item, is the
// reason a child gave as it ended early.
constexpr char kEndMarker = '.';
constexpr char kStopMarker = '!';
constexpr char kLengthEnd = ':';
// The child's status when `work` let an exception out, and when it stopped with a reason.
constexpr int kWorkThrew = 125;
constexpr int kChildStopped = 124;
constexpr int kParentGone = 123;
constexpr auto kExitPoll = std::chrono::milliseconds(5);

bool writeAll(int descriptor, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(descriptor, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The write end of the channel in a child of runInChild; -1 elsewhere.
int g_child_channel = -1;

// One item at `at`, which then moves past it; false when the text is cut short there.
bool parseItem(const std::string& text, size_t* at, std::string* item) {
    const size_t colon = text.find(kLengthEnd, *at);
    if (colon == std::string::npos) {
        return false;
    }
    size_t length = 0;
    const auto [end, error] = std::from_chars(text.data() + *at, text.data() + colon, length);
    if (error != std::errc() || end != text.data() + colon || text.size() - colon - 1 < length) {
        return false;
    }
    *item = text.substr(colon + 1, length);
    *at = colon + 1 + length;
    return true;
}

enum class Closing { kEnded, kStopped, kCut };

// The items in `text`, and how they were closed: by the end marker, by the stop marker
// (with the child's `reason`), or not at all.
Closing parseItems(const std::string& text, std::vector<std::string>* items, std::string* reason) {
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == kEndMarker) {
            return Closing::kEnded;
        }
        if (text[at] == kStopMarker) {
            ++at;
            return parseItem(text, &at, reason) ? Closing::kStopped : Closing::kCut;
        }
        std::string item;
        if (!parseItem(text, &at, &item)) {
            return Closing::kCut;
        }
        items->push_back(std::move(item));
    }
    return Closing::kCut;
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads until the child closes its end or the deadline passes; answers false on the latter.
bool readUntil(int descriptor, Clock::time_point deadline, std::string* text) {
    char buffer[4096];
    for (;;) {
        pollfd ready{descriptor, POLLIN, 0};
        const int polled = poll(&ready, 1, millisecondsUntil(deadline));
        if (interruption() != 0) {
            return false;
        }
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return false;
        }
        const ssize_t n = read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return true;
        }
        text->append(buffer, static_cast<size_t>(n));
    }
}

// Waits for the child to end by the deadline; answers false when it is still running.
bool waitUntil(pid_t child, Clock::time_point deadline, int* status) {
    for (;;) {
        const pid_t ended = waitpid(child, status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            return true;
        }
        if (Clock::now() >= deadline || interruption() != 0) {
            return false;
        }
        std::this_thread::sleep_for(kExitPoll);
    }
}

// The child starts as pxhost itself started, and ends with it: a parent killed outright
// (SIGKILL, a crash) leaves no child behind either. Checked against the race where the
// parent ended before the request was made.
void tieToParent(pid_t parent) {
    restoreInheritedSignals();
    setRunningChild(0);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
        _exit(kParentGone);
    }
}

[[noreturn]] void runChild(const std::function<void(ChildChannel&)>& work, int descriptor,
                           pid_t parent) {
    tieToParent(parent);
    // Whatever the child dies of is reported by the parent: a core file would only fill
    // the folder.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    g_child_channel = descriptor;
    ChildChannel channel(descriptor);
    try {
        work(channel);
    } catch (...) {
        _exit(kWorkThrew);
    }
    writeAll(descriptor, &kEndMarker, 1);
    // Straight out: no exit handlers, no destructors of the parent's objects.
    _exit(0);
}

constexpr char kCrashPrefix[] = "pxhost: ";
constexpr size_t kMaxDigits = 20;

// Async-signal-safe: the crash handler's reporter.
void reportCrash(const char* text, int length) {
    const auto size = static_cast<size_t>(length);
    if (g_child_channel < 0) {
        writeAll(STDERR_FILENO, kCrashPrefix, sizeof kCrashPrefix - 1);
        writeAll(STDERR_FILENO, text, size);
        writeAll(STDERR_FILENO, "\n", 1);
        removeTemporaryFiles();
        return;
    }
    // The stop marker and one item, as endChild sends them, without allocating.
    char header[kMaxDigits + 2];
    size_t at = sizeof header;
    header[--at] = kLengthEnd;
    size_t rest = size;
    do {
        header[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    header[--at] = kStopMarker;
    writeAll(g_child_channel, header + at, sizeof header - at);
    writeAll(g_child_channel, text, size);
    _exit(kChildStopped);
}

}  // namespace

void reportPluginCrashes() { pxhost::handleCrashes(reportCrash); }

bool inChildProcess() { return g_child_channel >= 0; }

void endChild(const std::string& reason) {
    if (writeAll(g_child_channel, &kStopMarker, 1)) {
        ChildChannel(g_child_channel).send(reason);
    }
    _exit(kChildStopped);
}

void ChildChannel::send(const std::string& item) {
    const std::string header = std::to_string(item.size()) + kLengthEnd;
    if (writeAll(m_descriptor, header.data(), header.size())) {
        writeAll(m_descriptor, item.data(), item.size());
    }
}

ChildReport runInChild(const std::function<void(ChildChannel&)>& work, int timeout_seconds) {
    int channel[2];
    if (pipe(channel) != 0) {
        throw CliError(std::string("cannot make a pipe for a child process: ") +
                       std::strerror(errno));
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        throw CliError(std::string("cannot start a child process: ") + std::strerror(errno));
    }
    if (child == 0) {
        close(channel[0]);
        runChild(work, channel[1], parent);
    }
    setRunningChild(child);
    close(channel[1]);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeout_seconds);
    std::string text;
    int status = 0;
    // An interruption that came before the child was recorded is seen here.
    const bool in_time = interruption() == 0 && readUntil(channel[0], deadline, &text) &&
                         waitUntil(child, deadline, &status);
    close(channel[0]);
    ChildReport report;
    if (!in_time) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    setRunningChild(0);
    std::string stop_reason;
    const Closing closing = parseItems(text, &report.items, &stop_reason);
    if (closing == Closing::kEnded) {
        return report;
    }
    // Cut short by the interruption, or by the same Ctrl-C, which the terminal sends the
    // child too.
    if (const int signal_number = interruption(); signal_number != 0) {
        report.ending = ChildReport::Ending::kInterrupted;
        report.reason = interruptedNote(signal_number);
        return report;
    }
    if (closing == Closing::kStopped) {
        report.ending = ChildReport::Ending::kCrashed;
        report.reason = stop_reason;
    } else if (!in_time) {
        report.ending = ChildReport::Ending::kTimedOut;
        report.reason = "did not finish within " + std::to_string(timeout_seconds) + " s; stopped";
    } else if (WIFSIGNALED(status)) {
        report.ending = ChildReport::Ending::kCrashed;
        report.reason = std::string("died of ") + strsignal(WTERMSIG(status)) + " (signal " +
                        std::to_string(WTERMSIG(status)) + ")";
    } else {
        report.ending = ChildReport::Ending::kCrashed;
        report.reason =
            "ended with status " + std::to_string(WEXITSTATUS(status)) + " before reporting";
    }
    return report;
}

}  // namespace pxcli
