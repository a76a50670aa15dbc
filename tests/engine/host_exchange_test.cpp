// The exchange between the engine's two threads: each ring hands over every item once, in
// order, across threads; a full ring refuses and counts, never waits or grows.
#include "engine/host_exchange.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(HostExchange, AFullRingRefusesAndCountsWhatItDrops) {
    pxcli::HostExchange exchange({3, 2, 1});
    for (int32_t bits = 0; bits < 5; ++bits) {
        EXPECT_EQ(exchange.toAudio({0, 0, bits}), bits < 3) << bits;
        EXPECT_EQ(exchange.toPanel({1, 0, bits}), bits < 2) << bits;
        EXPECT_EQ(exchange.note({2, {}}), bits < 1) << bits;
    }
    const pxcli::HostExchange::Overflows lost = exchange.overflows();
    EXPECT_EQ(lost.to_audio, 2u);
    EXPECT_EQ(lost.to_panel, 3u);
    EXPECT_EQ(lost.notes, 4u);
    pxcli::PinValue value;
    for (int32_t bits = 0; bits < 3; ++bits) {
        ASSERT_TRUE(exchange.takeForAudio(value));
        EXPECT_EQ(value.bits, bits) << "oldest first";
    }
    EXPECT_FALSE(exchange.takeForAudio(value));
    // Emptied, the ring takes as much again: the room is reused, not used up.
    for (int32_t bits = 0; bits < 3; ++bits) {
        EXPECT_TRUE(exchange.toAudio({0, 0, bits}));
    }
    pxcli::AudioNote note;
    EXPECT_TRUE(exchange.takeNote(note));
    EXPECT_EQ(note.module, 2);
    EXPECT_FALSE(exchange.takeNote(note));
}

// Across threads: the audio thread sees each value once, in order, however the two
// interleave.
TEST(HostExchange, EachValueCrossesOnceInOrderBetweenTwoThreads) {
    constexpr int32_t kValues = 100000;
    pxcli::HostExchange exchange({16, 16, 1});
    int32_t wrong = -1;  // the first value out of order, if any
    std::thread audio([&exchange, &wrong] {
        exchange.roles().bindAudio();
        pxcli::PinValue value;
        for (int32_t expected = 0; expected < kValues;) {
            if (exchange.takeForAudio(value)) {
                if (value.bits != expected && wrong < 0) {
                    wrong = expected;
                }
                ++expected;
            }
        }
    });
    for (int32_t i = 0; i < kValues;) {
        i += exchange.toAudio({0, 0, i}) ? 1 : 0;
    }
    audio.join();
    EXPECT_EQ(wrong, -1);
}

}  // namespace
