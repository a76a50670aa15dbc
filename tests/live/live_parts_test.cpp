// The live client's parts that run on the audio thread, from inside: the callback timing's
// percentiles from its fixed histogram, and the command queue between two threads.
#include <gtest/gtest.h>

#include <thread>

#include "callback_timing.h"
#include "command_queue.h"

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

TEST(LiveParts, TheQueueHandsOverEveryCommandInOrderAndRefusesWhenFull) {
    pxlive::CommandQueue queue;
    size_t pushed = 0;
    while (queue.push({0, static_cast<int32_t>(pushed)})) {
        ++pushed;
    }
    EXPECT_EQ(pushed, pxlive::CommandQueue::kRoom - 1);
    pxlive::ValueCommand command;
    for (size_t i = 0; i < pushed; ++i) {
        ASSERT_TRUE(queue.pop(command));
        EXPECT_EQ(command.bits, static_cast<int32_t>(i));
    }
    EXPECT_FALSE(queue.pop(command));
    // Across threads: the consumer sees each command once, in order.
    constexpr int32_t kCommands = 10000;
    std::thread producer([&queue] {
        for (int32_t i = 0; i < kCommands;) {
            i += queue.push({1, i}) ? 1 : 0;
        }
    });
    for (int32_t expected = 0; expected < kCommands;) {
        if (queue.pop(command)) {
            ASSERT_EQ(command.bits, expected);
            ++expected;
        }
    }
    producer.join();
}

}  // namespace
