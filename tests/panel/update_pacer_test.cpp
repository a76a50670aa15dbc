// The values' pace: at most 30 updates a second, coalesced, the last change never lost.
#include "panel/update_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace pxcli {
namespace {

constexpr int64_t kSecondMs = 1000;
constexpr int64_t kMaxUpdatesPerSecond = 30;

TEST(UpdatePacer, ChangesEveryMillisecondMakeAtMostThirtyUpdatesASecond) {
    UpdatePacer pacer;
    std::vector<int64_t> sent;
    for (int64_t now = 0; now < kSecondMs; ++now) {
        if (pacer.due(now, true)) {
            sent.push_back(now);
        }
    }
    EXPECT_LE(static_cast<int64_t>(sent.size()), kMaxUpdatesPerSecond);
    EXPECT_GE(static_cast<int64_t>(sent.size()), kMaxUpdatesPerSecond - 1);
    EXPECT_EQ(sent.front(), 0);  // the first change goes out at once
    for (size_t i = 1; i < sent.size(); ++i) {
        EXPECT_GE(sent[i] - sent[i - 1], kMinUpdateIntervalMs);
    }
}

TEST(UpdatePacer, ALateChangeWaitsForItsTurnAndIsNotLost) {
    UpdatePacer pacer;
    EXPECT_TRUE(pacer.due(0, true));
    EXPECT_FALSE(pacer.due(5, true));  // too soon: held
    EXPECT_FALSE(pacer.due(20, false));
    EXPECT_TRUE(pacer.due(kMinUpdateIntervalMs, false));       // the held change goes out
    EXPECT_FALSE(pacer.due(kMinUpdateIntervalMs * 3, false));  // nothing new: nothing sent
    EXPECT_TRUE(pacer.due(kMinUpdateIntervalMs * 4, true));    // a change after a quiet spell
}

}  // namespace
}  // namespace pxcli
