// The runtime clock the plug-ins read when their host supplies none: wall-clock
// milliseconds since the process started, as a signed 32-bit number that wraps.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>

#include "px_clock.h"

namespace {

TEST(PlatformClock, CountsMillisecondsSinceTheProcessStarted) {
    using std::chrono::steady_clock;
    constexpr auto kSpan = std::chrono::milliseconds(20);
    // A fresh test process: far from the first wrap, and not before its own start.
    constexpr int32_t kYoungProcessMs = 10 * 60 * 1000;

    const int32_t before = px::px_clock();
    EXPECT_GE(before, 0);
    EXPECT_LT(before, kYoungProcessMs);
    // Wall-clock time, not processor time: the busy loop is only there to let it pass.
    const auto until = steady_clock::now() + kSpan;
    while (steady_clock::now() < until) {
    }
    const int32_t after = px::px_clock();
    EXPECT_GE(px::clock_sub(after, before), kSpan.count() - 1) << "whole milliseconds";
    EXPECT_LT(after, kYoungProcessMs);
}

TEST(PlatformClock, WrapsAsASigned32BitNumber) {
    constexpr int64_t kTwoTo31 = int64_t{1} << 31;
    constexpr int64_t kTwoTo32 = int64_t{1} << 32;
    const struct {
        int64_t elapsed_ms;
        int32_t reading;
    } cases[] = {
        {0, 0},
        {1500, 1500},
        {kTwoTo31 - 1, INT32_MAX},  // about 24.8 days
        {kTwoTo31, INT32_MIN},
        {kTwoTo32 - 1, -1},
        {kTwoTo32, 0},
        {kTwoTo32 + 1500, 1500},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(px::clock_from_elapsed(c.elapsed_ms), c.reading) << c.elapsed_ms;
    }
    // Across the wrap, differences stay right.
    EXPECT_EQ(
        px::clock_sub(px::clock_from_elapsed(kTwoTo31 + 5), px::clock_from_elapsed(kTwoTo31 - 5)),
        10);
}

}  // namespace
