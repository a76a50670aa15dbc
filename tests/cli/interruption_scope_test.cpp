// The interruption handler is installed for a run and the dispositions before it are put
// back after it, nested scopes included.
#include <gtest/gtest.h>
#include <signal.h>

#include "io/interruption.h"

namespace {

// Stands in for a handler the program had before the run; its address differs from SIG_DFL, so the
// test can tell whether that very handler came back.
extern "C" void markerHandler(int) {}

using Handler = void (*)(int);

// A null new action makes sigaction report the current disposition without changing it.
Handler handlerOf(int signal_number) {
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    return action.sa_handler;
}

void setHandler(int signal_number, Handler handler) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

TEST(InterruptionScope, InstallsForTheRunAndPutsBackWhatWasBefore) {
    const struct {
        int signal_number;
        Handler before;
    } cases[] = {{SIGINT, SIG_DFL}, {SIGTERM, markerHandler}, {SIGHUP, markerHandler}};
    // The test process's own dispositions, put back at the end. The checks in between are EXPECT,
    // not ASSERT, so a failure still reaches the loop that restores them.
    struct sigaction saved[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) {
        sigaction(cases[i].signal_number, nullptr, &saved[i]);
        setHandler(cases[i].signal_number, cases[i].before);
    }
    {
        const pxcli::InterruptionScope run(pxcli::InterruptionAnswer::kEnd);
        const Handler installed = handlerOf(SIGINT);
        for (const auto& c : cases) {
            EXPECT_NE(handlerOf(c.signal_number), c.before) << c.signal_number;
            EXPECT_EQ(handlerOf(c.signal_number), installed) << "one handler for all";
        }
        {
            // An inner scope with another answer keeps the same handler address, and its end must
            // not bring back the dispositions from before the outer scope.
            const pxcli::InterruptionScope reporting(pxcli::InterruptionAnswer::kReport);
            for (const auto& c : cases) {
                EXPECT_EQ(handlerOf(c.signal_number), installed) << c.signal_number;
            }
        }
        for (const auto& c : cases) {
            EXPECT_EQ(handlerOf(c.signal_number), installed) << "the outer run's again";
        }
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Compared first, because the next call overwrites the disposition under test.
        EXPECT_EQ(handlerOf(cases[i].signal_number), cases[i].before) << cases[i].signal_number;
        sigaction(cases[i].signal_number, &saved[i], nullptr);
    }
}

}  // namespace
