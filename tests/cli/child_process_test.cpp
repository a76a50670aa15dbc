// pxhost's child processes: what the parent learns of a child that ends early, and how a
// child starts.
#include "io/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "io/interruption.h"

namespace {

using pxcli::ChildChannel;
using pxcli::ChildReport;
using pxcli::runInChild;

constexpr int kTimeoutSeconds = 10;

TEST(ChildProcess, AChildEndingEarlyIsReportedWithItsOwnReasonOrItsSignal) {
    const struct {
        const char* name;
        void (*work)(ChildChannel&);
        ChildReport::Ending ending;
        const char* reason;
        size_t items;
    } cases[] = {
        {"finished", [](ChildChannel& c) { c.send("one"); }, ChildReport::Ending::kFinished, "", 1},
        {"stopped with a reason",
         [](ChildChannel& c) {
             c.send("one");
             pxcli::endChild("uses msvcrt.dll!_msize, which pxhost cannot run");
         },
         ChildReport::Ending::kCrashed, "uses msvcrt.dll!_msize, which pxhost cannot run", 1},
        {"aborted", [](ChildChannel&) { std::abort(); }, ChildReport::Ending::kCrashed,
         "died of Aborted (signal 6)", 0},
    };
    for (const auto& c : cases) {
        const ChildReport report = runInChild(c.work, kTimeoutSeconds);
        EXPECT_EQ(report.ending, c.ending) << c.name;
        EXPECT_EQ(report.reason, c.reason) << c.name;
        EXPECT_EQ(report.items.size(), c.items) << c.name;
    }
}

// A child that crashes leaves no core file: the report says what it died of.
TEST(ChildProcess, AChildMayNotDumpCore) {
    EXPECT_FALSE(pxcli::inChildProcess());
    const ChildReport report = runInChild(
        [](ChildChannel& channel) {
            rlimit core{};
            getrlimit(RLIMIT_CORE, &core);
            channel.send(pxcli::inChildProcess() ? "in a child" : "not in a child");
            channel.send(std::to_string(core.rlim_cur));
        },
        kTimeoutSeconds);
    ASSERT_EQ(report.items.size(), 2u);
    EXPECT_EQ(report.items[0], "in a child");
    EXPECT_EQ(report.items[1], "0");
}

// The numbers of the signals the calling thread blocks.
std::string blockedSignals() {
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    std::string numbers;
    for (int signal_number = 1; signal_number < SIGRTMAX; ++signal_number) {
        if (sigismember(&mask, signal_number) == 1) {
            numbers += std::to_string(signal_number) + " ";
        }
    }
    return numbers;
}

// A child starts with the signal mask and dispositions the program started with (not the
// handlers pxhost installs for itself), in the program's process group, and is killed when
// the program ends.
TEST(ChildProcess, AChildStartsAsTheProgramDidAndEndsWithIt) {
    const pxcli::InterruptionScope interruptions(pxcli::InterruptionAnswer::kEnd);
    const ChildReport report = runInChild(
        [](ChildChannel& channel) {
            channel.send(blockedSignals());
            for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
                struct sigaction action {};
                sigaction(signal_number, nullptr, &action);
                channel.send(action.sa_handler == SIG_DFL ? "default" : "handled");
            }
            int death_signal = 0;
            prctl(PR_GET_PDEATHSIG, &death_signal);
            channel.send(std::to_string(death_signal));
            channel.send(std::to_string(getpgrp()));
        },
        kTimeoutSeconds);
    ASSERT_EQ(report.items.size(), 6u) << report.reason;
    EXPECT_EQ(report.items[0], blockedSignals());
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(report.items[i], "default") << i;
    }
    EXPECT_EQ(report.items[4], std::to_string(SIGKILL));
    EXPECT_EQ(report.items[5], std::to_string(getpgrp()));
}

}  // namespace
