// The harness's audio side, through the worked example and a faulty fixture: what the
// host does (defaults, values, states, sleep) and what it refuses or reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "harness_support.h"
#include "px_test_audio.h"

namespace {

using px::testing::AudioModule;
using px::testing::Error;
using px::testing::Plugin;

constexpr int32_t kBlock = 32;

// Each row sets the input's state for one block; a stopped or one-off input is still processed
// once before the module sleeps, so the samples are the same in the three rows.
TEST(HarnessAudio, DrivesTheExampleAsTheHostDoes) {
    const struct {
        const char* what;
        state_type input;
        state_type output;
        bool sleeps;
    } cases[] = {
        {"running input", ST_RUN, ST_RUN, false},
        {"stopped input", ST_STOP, ST_ONE_OFF, true},
        {"one-off input", ST_ONE_OFF, ST_ONE_OFF, true},
    };
    const Plugin plugin(harness_test::plugin("example"));
    for (const auto& c : cases) {
        // A new instance for each row starts awake, with its clock at 0 and the gain at its
        // default, which the checks below count on.
        SCOPED_TRACE(c.what);
        AudioModule gain(plugin, "ex_Gain", harness_test::blocksOf(kBlock));
        gain.open();
        const int32_t input = gain.pin("Input", DR_IN);
        const int32_t factor = gain.pin("Gain", DR_IN);
        const int32_t output = gain.pin("Output", DR_OUT);
        EXPECT_EQ(gain.getFloat(factor), 1.0f) << "the default text, in the member";

        gain.setFloat(factor, -2.5f);
        gain.setInputState(input, c.input);
        std::fill_n(gain.buffer(input), kBlock, 0.5f);
        gain.process(kBlock);
        EXPECT_EQ(gain.outputState(output), c.output);
        // 0.5 times -2.5 is -1.25; looking at the last sample shows that the module got to the end
        // of the block.
        EXPECT_EQ(gain.buffer(output)[kBlock - 1], -1.25f);
        EXPECT_EQ(gain.sleeping(), c.sleeps);
        EXPECT_EQ(gain.sampleClock(), uint32_t{kBlock});
        EXPECT_TRUE(gain.findings().empty());
    }
}

// The gain keeps its default of 1 here, so an output sample equals the input sample it was made
// from and tells which block the module last processed.
TEST(HarnessAudio, ASleepingModuleHoldsItsOutputUntilAStateChangeWakesIt) {
    const Plugin plugin(harness_test::plugin("example"));
    AudioModule gain(plugin, "ex_Gain", harness_test::blocksOf(kBlock));
    gain.open();
    const int32_t input = gain.pin("Input", DR_IN);
    const int32_t output = gain.pin("Output", DR_OUT);
    std::fill_n(gain.buffer(input), kBlock, 0.25f);
    gain.setInputState(input, ST_STOP);
    // The stopped state does not skip this block: the module writes 0.25 first and then sleeps.
    gain.process(kBlock);
    ASSERT_TRUE(gain.sleeping());

    std::fill_n(gain.buffer(input), kBlock, 0.75f);
    // New samples alone do not wake the module; the output buffer still has the 0.25 of the first
    // block.
    gain.process(kBlock);
    EXPECT_EQ(gain.buffer(output)[0], 0.25f) << "not called while asleep";

    // The change from ST_STOP to ST_RUN is what wakes it, so 0.75 comes through in this same
    // block.
    gain.setInputState(input, ST_RUN);
    gain.process(kBlock);
    EXPECT_FALSE(gain.sleeping());
    EXPECT_EQ(gain.buffer(output)[0], 0.75f);
}

TEST(HarnessAudio, ReportsAnOpenThatLeavesOutTheBaseClass) {
    const Plugin plugin(harness_test::fixture("open_forgets_base"));
    AudioModule module(plugin, 0);
    module.open();
    ASSERT_EQ(module.findings().size(), 1u);
    EXPECT_NE(module.findings()[0].find("never asked for the pin count"), std::string::npos);
}

// Each row must throw the harness's Error with a text containing the given part; a different
// exception type is not caught here and fails the test by itself. Pin 1 is Gain in these rows, and
// row 0 is ex_Gain, the single module.
TEST(HarnessAudio, RefusesWhatCannotBeDoneWithAMessageThatSaysWhy) {
    const Plugin plugin(harness_test::plugin("example"));
    const struct {
        const char* what;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        {"a file that is not there", [] { Plugin missing("/nonexistent/none.so"); },
         "cannot load /nonexistent/none.so"},
        {"an unknown module", [&] { AudioModule m(plugin, "ex_Gian"); },
         "no module \"ex_Gian\" (the plug-in has: ex_Gain)"},
        {"a row past the registry", [&] { AudioModule m(plugin, 1); },
         "makeModule(1, audio side) answered null"},
        {"a pin before open",
         [&] {
             AudioModule m(plugin, 0);
             m.buffer(0);
         },
         "did the test call open()?"},
        {"a value before open",
         [&] {
             AudioModule m(plugin, 0);
             m.setFloat(1, 0.0f);
         },
         "call open() first"},
        {"an unknown pin",
         [&] {
             AudioModule m(plugin, 0);
             m.open();
             // Gain exists, but as an input: the lookup goes by name and direction together.
             m.pin("Gain", DR_OUT);
         },
         "no audio-side output pin \"Gain\""},
        {"a value text of another type",
         [&] {
             AudioModule m(plugin, 0);
             m.open();
             m.setText(1, "loud");
         },
         "pin \"Gain\": \"loud\" is no value of its type"},
        {"a value pin's buffer",
         [&] {
             AudioModule m(plugin, 0);
             m.open();
             m.buffer(1);
         },
         "pin \"Gain\" is not an audio pin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.act();
            // Reached only when the call went through without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
