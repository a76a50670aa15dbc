// The harness's GUI side, through the worked example with a panel: pins kept and notified
// as the host keeps them, texts, a bool read back, idle calls on the test's clock, and the
// audio side's value carried to the panel as a wire would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "harness_support.h"
#include "px_test_audio.h"
#include "px_test_clock.h"
#include "px_test_gui.h"

namespace {

using px::testing::AudioModule;
using px::testing::Clock;
using px::testing::Error;
using px::testing::GuiModule;
using px::testing::Plugin;

constexpr int32_t kBlock = 16;
constexpr int32_t kHoldMs = 500;  // the example's default hold
constexpr int32_t kIdleStepMs = 100;

// The pins are looked up in the member initialisers, before initialise() runs in the constructor
// body. The order of the members matters: plugin is built first and destroyed last, so it outlives
// the module made from it.
struct Meter {
    Plugin plugin{harness_test::plugin("example_gui")};
    GuiModule gui{plugin, "ex_Meter"};
    int32_t shown = gui.pin("Shown Level", DR_IN);
    int32_t threshold = gui.pin("Threshold", DR_IN);
    int32_t lamp = gui.pin("Lamp", DR_OUT);
    int32_t readout = gui.pin("Readout", DR_OUT);

    Meter() { gui.initialise(); }
};

TEST(HarnessGui, TheLampLightsAtTheThresholdAndGoesOutAfterTheHold) {
    // Set before the Meter is built, so the times below count from 1000.
    Clock::set(1000);
    Meter meter;
    EXPECT_EQ(meter.gui.getText(meter.readout), "0.00");
    EXPECT_FALSE(meter.gui.getBool(meter.lamp));
    EXPECT_FALSE(meter.gui.idleOn());

    meter.gui.setFloat(meter.shown, 0.75f);
    EXPECT_EQ(meter.gui.getText(meter.readout), "0.75");
    EXPECT_TRUE(meter.gui.getBool(meter.lamp));
    ASSERT_TRUE(meter.gui.idleOn());

    // Lit for the whole hold, out at the first idle call after it.
    EXPECT_EQ(meter.gui.idle(kHoldMs / kIdleStepMs, kIdleStepMs), kHoldMs / kIdleStepMs);
    // Five calls of 100 ms bring the clock to 1500, exactly the hold, and the lamp is still lit.
    EXPECT_TRUE(meter.gui.getBool(meter.lamp));
    // Up to 500 calls are allowed, but the first, at 1600, puts the lamp out and ends idle, so the
    // count is 1.
    EXPECT_EQ(meter.gui.idle(kHoldMs, kIdleStepMs), 1) << "the timer stops with the lamp";
    EXPECT_FALSE(meter.gui.getBool(meter.lamp));
    EXPECT_EQ(Clock::now(), 1000 + kHoldMs + kIdleStepMs);
    EXPECT_TRUE(meter.gui.findings().empty());
}

// The lamp is decided again when the threshold changes: 0.25 is below the default threshold, then
// above 0.2, with no new level sent.
TEST(HarnessGui, ALowerThresholdLightsTheLampForTheLevelShown) {
    Meter meter;
    meter.gui.setFloat(meter.shown, 0.25f);
    EXPECT_FALSE(meter.gui.getBool(meter.lamp));
    meter.gui.setText(meter.threshold, "0.2");
    EXPECT_TRUE(meter.gui.getBool(meter.lamp));
}

TEST(HarnessGui, TheAudioSidesLevelReachesThePanelAsAWireCarriesIt) {
    const Plugin plugin(harness_test::plugin("example_gui"));
    AudioModule audio(plugin, "ex_Meter", harness_test::blocksOf(kBlock));
    audio.open();
    const int32_t input = audio.pin("Input", DR_IN);
    const int32_t level = audio.pin("Level", DR_OUT);
    EXPECT_EQ(audio.pinCount(), 2) << "the panel pins have no audio-side pin";
    EXPECT_EQ(audio.outputState(level), ST_ONE_OFF) << "sent at open";

    std::fill_n(audio.buffer(input), kBlock, 0.0f);
    // One negative sample among zeros: the level is the largest magnitude in the block, so -0.9
    // gives 0.9.
    audio.buffer(input)[3] = -0.9f;
    audio.setInputState(input, ST_RUN);
    audio.process(kBlock);
    EXPECT_EQ(audio.getFloat(level), 0.9f);

    Meter meter;
    // The test is the wire here: it reads the audio side's output and writes it to the panel's
    // input pin.
    meter.gui.setFloat(meter.shown, audio.getFloat(level));
    EXPECT_EQ(meter.gui.getText(meter.readout), "0.90");
    EXPECT_TRUE(meter.gui.getBool(meter.lamp));
}

TEST(HarnessGui, ChoicesReadByLabelOrValue) {
    const Plugin plugin(harness_test::plugin("utilkit"));
    GuiModule tick(plugin, "zk_Tick");
    tick.initialise();
    const int32_t mode = tick.pin("MODE", DR_IN);
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"ON", 1}, {"OFF", 0}, {"1", 1}};
    // The order matters: OFF comes between, so "1" has to move the pin from 0 and cannot pass on a
    // value left by ON.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tick.setText(mode, c.text);
        EXPECT_EQ(tick.getInt(mode), c.value);
    }
    try {
        tick.setText(mode, "MAYBE");
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The whole message is compared, including the list of choices.
        EXPECT_STREQ(error.what(),
                     "pin \"MODE\": \"MAYBE\" is no value of its type (choices OFF=0,ON=1)");
    }
    tick.setBool(tick.pin("Bool", DR_IN), false);  // the blinker off: its timer stops
}

}  // namespace
