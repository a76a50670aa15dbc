// The live client's parts that run on the audio thread, from inside: the callback timing's
// percentiles from its fixed histogram.
#include <gtest/gtest.h>

#include "callback_timing.h"

namespace {

TEST(LiveParts, TimingGivesPercentilesToABinAndTheExactWorst) {
    pxlive::CallbackTiming timing;
    for (int i = 0; i < 98; ++i) {
        timing.add(0.0105);  // 1.05 % of the period
    }
    timing.add(0.5);
    timing.add(9.0);  // past the histogram: counted in its last bin
    EXPECT_EQ(timing.periods(), 100u);
    EXPECT_NEAR(timing.percentile(0.5), 0.011, 1e-9);
    EXPECT_NEAR(timing.percentile(0.99), 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(timing.worst(), 9.0);
    pxlive::CallbackTiming one;
    one.add(0.0101);
    EXPECT_DOUBLE_EQ(one.percentile(0.99), 0.0101) << "never above the worst";
}

}  // namespace
