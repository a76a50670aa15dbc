// matrixdec and matrixenc through the reference host.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "loaded_plugin.h"

namespace {

using pxhost::AudioConfig;
using pxhost::AudioInstance;

// Given as bits, about 0.50135, so that expected products can be compared exactly with no decimal
// rounding in between.
constexpr float kEncoderGain = std::bit_cast<float>(0x3F005835u);

// Names by pin number: 0 and 1 are the inputs, 2 and 3 the outputs.
struct Pins {
    const char* names[4];
};

TEST(Matrix, PinDescriptions) {
    const struct {
        const char* plugin;
        Pins pins;
    } cases[] = {{"matrixdec", {{"Mid", "Side", "Left", "Right"}}},
                 {"matrixenc", {{"Left", "Right", "Mid", "Side"}}}};
    for (const auto& c : cases) {
        // The descriptions are asked for without open(), so they may not depend on anything set up
        // there.
        AudioInstance host(pxtest::plugin(c.plugin), 0);
        const auto descriptions = host.describe();
        ASSERT_EQ(descriptions.size(), 4u) << c.plugin;
        for (int32_t i = 0; i < 4; ++i) {
            const PXPinProperties& d = descriptions[static_cast<size_t>(i)];
            SCOPED_TRACE(std::string(c.plugin) + " pin " + std::to_string(i));
            EXPECT_STREQ(d.name, c.pins.names[i]);
            EXPECT_EQ(d.direction, i < 2 ? DR_IN : DR_OUT);
            EXPECT_EQ(d.datatype, DT_FSAMPLE);
            EXPECT_NE(d.variable_ptr, nullptr);
            if (i < 2) {
                EXPECT_STREQ(d.default_text, "0");
            } else {
                // An output must leave the default null, not an empty text.
                EXPECT_EQ(d.default_text, nullptr);
            }
            EXPECT_EQ(d.type_options, nullptr);
            EXPECT_EQ(d.flags, 0);
            EXPECT_EQ(d.reserved, 0);
        }
    }
}

TEST(Matrix, UndescribedIndicesLeaveTheRecordAlone) {
    for (const char* plugin : {"matrixdec", "matrixenc"}) {
        AudioInstance host(pxtest::plugin(plugin), 0);
        // 4 is the first index past the pins. The negative ones would pass a test that only
        // compares with the upper bound.
        for (int32_t index : {4, -1, 1000, INT32_MIN}) {
            PXPinProperties p;
            // A pattern rather than zeros, so that writing a null pointer or a zero into the
            // record also shows.
            std::memset(&p, 0xAB, sizeof p);
            PXPinProperties before = p;
            EXPECT_EQ(host.request(MOD_GET_PIN_PROPERTIES, index, 0, &p), 0);
            EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << plugin << " index " << index;
        }
    }
}

TEST(Matrix, LifecycleOfOneDecoder) {
    AudioConfig config;
    config.block_size = 64;
    AudioInstance host(pxtest::plugin("matrixdec"), 0, config);
    host.open();
    // Open: pin count, then the full-rate routine.
    ASSERT_EQ(host.log().size(), 2u);
    // The order matters: the pin count is asked for before the routine is set.
    EXPECT_EQ(host.log()[0].code, HOST_GET_PIN_COUNT);
    EXPECT_EQ(host.log()[0].answer, 4);
    EXPECT_EQ(host.log()[1].code, HOST_PROCESS_CHANGED);

    for (int32_t i = 0; i < 64; ++i) {
        host.buffer(0)[i] = 0.5f;
        // The side value cycles through 0.25, 0.5 and 0.75, so a routine that reads a neighbouring
        // sample gives a wrong result. All sums are exact in float: at i = 1, left is 1.0 and
        // right is 0.0.
        host.buffer(1)[i] = 0.25f * static_cast<float>(1 + i % 3);
    }
    host.run(64);
    for (int32_t i = 0; i < 64; ++i) {
        const float side = 0.25f * static_cast<float>(1 + i % 3);
        EXPECT_EQ(host.buffer(2)[i], 0.5f + side);
        EXPECT_EQ(host.buffer(3)[i], 0.5f - side);
    }

    // Both inputs become constant, non-zero: outputs stop, one block, then sleep.
    host.clearLog();
    // Both changes are pending until the next run, which delivers them before its first sample.
    // The countdown of one block then ends with the 64th sample, inside this same run.
    host.setInputState(0, ST_STOP);
    host.setInputState(1, ST_STOP);
    host.run(64);
    EXPECT_EQ(host.pin(2).out_state, ST_STOP);
    EXPECT_EQ(host.pin(3).out_state, ST_STOP);
    EXPECT_EQ(host.count(HOST_SLEEP), 1u);
    EXPECT_TRUE(host.sleeping());
    EXPECT_EQ(host.close(), 1);
}

// Results are compared as bits because == takes -0.0 and 0.0 as equal. For the decoder, -0.0 +
// -0.0 stays -0.0 while -0.0 - -0.0 gives +0.0, hence the 0u. For the encoder, 0.3f + 0.2f rounds
// to 0.5f, so the expected bits are half the gain.
TEST(Matrix, DecoderAndEncoderArithmetic) {
    const float qnan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* plugin;
        float a, b;
        uint32_t out1, out2;
    } cases[] = {
        {"matrixdec", 0.5f, 0.25f, std::bit_cast<uint32_t>(0.75f), std::bit_cast<uint32_t>(0.25f)},
        {"matrixdec", -0.0f, -0.0f, std::bit_cast<uint32_t>(-0.0f), 0u},
        {"matrixdec", inf, inf, std::bit_cast<uint32_t>(inf), std::bit_cast<uint32_t>(qnan)},
        {"matrixenc", 1.0f, 1.0f, std::bit_cast<uint32_t>(2.0f * kEncoderGain), 0u},
        {"matrixenc", 0.3f, 0.2f, 0x3E805835u, std::bit_cast<uint32_t>(0.3f - 0.2f)},
        // The sum is rounded to float before the gain.
        {"matrixenc", 1.0f, 1e-8f, std::bit_cast<uint32_t>(1.0f * kEncoderGain),
         std::bit_cast<uint32_t>(1.0f - 1e-8f)},
    };
    // Working in place requires that both inputs are read before either output is written. With
    // 0.5 and 0.25, a sum stored too early would turn the difference into 0.75 - 0.25 = 0.5
    // instead of 0.25.
    for (bool in_place : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.plugin) + (in_place ? " in place" : " separate") + " " +
                         std::to_string(c.a) + ", " + std::to_string(c.b));
            AudioConfig config;
            config.block_size = 16;
            config.in_place = in_place;
            config.check_stretch_writes = true;
            AudioInstance host(pxtest::plugin(c.plugin), 0, config);
            host.open();
            for (int32_t i = 0; i < 16; ++i) {
                host.buffer(0)[i] = c.a;
                host.buffer(1)[i] = c.b;
            }
            // Two uneven stretches fill the block of 16. The second starts at sample 5, so a
            // routine that ignores its start position would leave the tail unwritten and touch
            // samples outside its stretch.
            host.run(5);
            host.run(11);
            for (int32_t i = 0; i < 16; ++i) {
                const uint32_t out1 = std::bit_cast<uint32_t>(host.buffer(2)[i]);
                const uint32_t out2 = std::bit_cast<uint32_t>(host.buffer(3)[i]);
                // Infinity minus infinity is a NaN whose sign and payload may differ between
                // machines, so only its being a NaN is checked.
                if (std::isnan(std::bit_cast<float>(c.out2))) {
                    EXPECT_TRUE(std::isnan(host.buffer(3)[i]));
                } else {
                    EXPECT_EQ(out2, c.out2) << "position " << i;
                }
                EXPECT_EQ(out1, c.out1) << "position " << i;
            }
            // The message is evaluated only on failure, so front() is not called on an empty list.
            EXPECT_TRUE(host.findings().empty()) << host.findings().front();
            for (int32_t pin = 0; pin < 4; ++pin) {
                EXPECT_TRUE(host.guardsIntact(pin));
            }
        }
    }
}

// Output stream state and processing routine chosen from the inputs' states and values.
TEST(Matrix, OutputStateFollowsTheInputs) {
    const float qnan = std::numeric_limits<float>::quiet_NaN();
    // The rows show an order of precedence. An input that is not running and holds zero makes the
    // outputs one-off, even beside a running input; failing that, a running input keeps them
    // running; two stopped non-zero inputs give stopped. The zero test is a float comparison: -0.0
    // passes it and NaN does not.
    const struct {
        const char* what;
        state_type a_state;
        float a_value;
        state_type b_state;
        float b_value;
        state_type expected;
    } cases[] = {
        {"both running", ST_RUN, 0.0f, ST_RUN, 0.0f, ST_RUN},
        {"one-off 0.7 with stopped 0.0", ST_ONE_OFF, 0.7f, ST_STOP, 0.0f, ST_ONE_OFF},
        {"running with stopped 0.0", ST_RUN, 0.5f, ST_STOP, 0.0f, ST_ONE_OFF},
        {"stopped 0.0 with running", ST_STOP, 0.0f, ST_RUN, 0.5f, ST_ONE_OFF},
        {"both stopped, non-zero", ST_STOP, 0.3f, ST_STOP, -0.3f, ST_STOP},
        {"stopped -0.0 counts as zero", ST_STOP, -0.0f, ST_RUN, 1.0f, ST_ONE_OFF},
        {"stopped NaN is not zero", ST_STOP, qnan, ST_STOP, qnan, ST_STOP},
        {"running at 0.0 is not tested", ST_RUN, 0.0f, ST_RUN, 1.0f, ST_RUN},
    };
    for (const char* plugin : {"matrixdec", "matrixenc"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(plugin) + ": " + c.what);
            AudioConfig config;
            config.block_size = 64;
            AudioInstance host(pxtest::plugin(plugin), 0, config);
            host.open();
            host.run(10);
            // The values go to position 10, where the clock stands after the run above, because
            // the decision looks at the input sample at the time of the event.
            host.buffer(0)[10] = c.a_value;
            host.buffer(1)[10] = c.b_value;
            host.setInputState(0, c.a_state);
            host.setInputState(1, c.b_state);
            host.clearLog();
            // A run of no samples delivers the pending changes and leaves the whole countdown
            // unspent.
            host.run(0);
            for (int32_t out : {2, 3}) {
                EXPECT_EQ(host.pin(out).out_state, c.expected);
                EXPECT_EQ(host.pin(out).out_state_clock, 10u);
            }
            // Running outputs never sleep; constant ones sleep after one block.
            host.run(63);
            // The 63 samples go past the end of the host's block at 64, yet one is still left to
            // count: the countdown is in samples from the state change, not up to a block
            // boundary.
            EXPECT_EQ(host.count(HOST_SLEEP), 0u);
            host.run(1);
            EXPECT_EQ(host.count(HOST_SLEEP), c.expected == ST_RUN ? 0u : 1u);
        }
    }
}

TEST(Matrix, FourthCallOfAQuarterBlockSleeps) {
    AudioInstance host(pxtest::plugin("matrixdec"), 0);  // block size 1024
    host.open();
    host.setInputState(0, ST_ONE_OFF);
    // Delivers the change without using up samples, so the four calls below spend exactly 4 * 256
    // = 1024.
    host.run(0);
    host.clearLog();
    for (int call = 1; call <= 4; ++call) {
        host.run(256);
        EXPECT_EQ(host.count(HOST_SLEEP), call == 4 ? 1u : 0u) << "call " << call;
    }
    EXPECT_TRUE(host.sleeping());
}

TEST(Matrix, SleepingOutputsHoldAndTheNextStateChangeWakes) {
    AudioConfig config;
    config.block_size = 32;
    AudioInstance host(pxtest::plugin("matrixdec"), 0, config);
    host.open();
    std::fill_n(host.buffer(0), 32, 0.5f);
    std::fill_n(host.buffer(1), 32, 0.25f);
    host.setInputState(0, ST_STOP);
    host.setInputState(1, ST_STOP);
    host.run(32);
    ASSERT_TRUE(host.sleeping());
    // No state change comes with the new input, so the module stays asleep and the output remains
    // 0.5 + 0.25 = 0.75.
    std::fill_n(host.buffer(0), 32, 2.0f);
    host.run(32);
    EXPECT_EQ(host.buffer(2)[31], 0.75f) << "the host holds the last output";

    // Waking needs only this one event. The side input is still stopped at 0.25, which is not
    // zero, so the running input decides and the output becomes 2.0 + 0.25.
    host.setInputState(0, ST_RUN);
    host.run(32);
    EXPECT_FALSE(host.sleeping());
    EXPECT_EQ(host.buffer(2)[31], 2.25f);
    EXPECT_EQ(host.pin(2).out_state, ST_RUN);
}

TEST(Matrix, ZeroCountWritesNothingButStillCountsDown) {
    AudioConfig config;
    config.block_size = 16;
    AudioInstance host(pxtest::plugin("matrixenc"), 0, config);
    host.open();
    host.processStretch(0, 0);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(host.buffer(2)[i], 0.0f);
    }
    host.setInputState(0, ST_STOP);
    host.run(16);
    ASSERT_EQ(host.count(HOST_SLEEP), 1u);
    // A direct call reaches the routine although the module has gone to sleep. With nothing left
    // to count, even a call of no samples asks for sleep again.
    host.processStretch(0, 0);
    EXPECT_EQ(host.count(HOST_SLEEP), 2u) << "count already used up";
}

TEST(Matrix, BothPluginsInOneProcessKeepTheirOwnPins) {
    AudioInstance dec(pxtest::plugin("matrixdec"), 0);
    AudioInstance enc(pxtest::plugin("matrixenc"), 0);
    // Both are open before either runs, so state shared between the two libraries would show as a
    // wrong pin name or a wrong output.
    dec.open();
    enc.open();
    EXPECT_EQ(dec.pin(0).name, "Mid");
    EXPECT_EQ(enc.pin(0).name, "Left");
    std::fill_n(dec.buffer(0), 1024, 1.0f);
    std::fill_n(enc.buffer(0), 1024, 1.0f);
    dec.run(8);
    enc.run(8);
    // The second inputs are left at 0, so the decoder passes 1.0 through unchanged and the encoder
    // gives its bare gain.
    EXPECT_EQ(dec.buffer(2)[0], 1.0f);
    EXPECT_EQ(enc.buffer(2)[0], kEncoderGain);
}

}  // namespace
