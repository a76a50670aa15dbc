// pxhost's child processes: what the parent learns of a child that ends early.
#include "io/child_process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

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
             pxcli::endChild("called msvcrt.dll!_msize, which this host does not provide");
         },
         ChildReport::Ending::kCrashed,
         "called msvcrt.dll!_msize, which this host does not provide", 1},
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

}  // namespace
