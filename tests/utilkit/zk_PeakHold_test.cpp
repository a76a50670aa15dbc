// zk_PeakHold through the reference host, on the host's clock.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gui_instance.h"
#include "host_clock.h"
#include "zk_gui_side.h"
#include "zk_module_support.h"

namespace {

using namespace zk_support;

// Brings the peak hold to idle on for the GUI-side test every module shares.
void fallFromPeak(pxhost::GuiInstance& gui) {
    gui.presetFloat(2, 0.5f);  // Fall
    // Initialise's two writes came back as notifications; seven more are ignored too.
    for (int i = 0; i < 7; ++i) {
        gui.setInt(3, 100);  // Count (MS)
    }
    gui.setFloat(0, 0.8f);  // a peak
    gui.setFloat(0, 0.1f);  // below it: wait, then fall
}
const bool kGuiSide = declareGuiSide("zk_PeakHold", {.wake = fallFromPeak, .idle_on = true});
using pxhost::HostClock;

constexpr const char* kModule = "zk_PeakHold";

constexpr int32_t kLevel = 0;
constexpr int32_t kHeld = 1;
constexpr int32_t kFall = 2;
constexpr int32_t kHoldMs = 3;

class ZkPeakHold : public ::testing::Test {
protected:
    void SetUp() override { HostClock::set(1000); }

    // Initialised with the flag false; the module's own two writes of Initialise come
    // back as notifications and are the first two of the nine ignored ones.
    void make(float fall, int32_t hold_ms) {
        gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
        ASSERT_TRUE(gui->valid());
        ASSERT_EQ(gui->pinCount(), 4);
        gui->presetFloat(kFall, fall);
        gui->presetInt(kHoldMs, hold_ms);
        gui->initialise(false);
    }

    // make, then the remaining seven ignored notifications: the next one is handled.
    void ready(float fall, int32_t hold_ms) {
        make(fall, hold_ms);
        for (int i = 0; i < 7; ++i) {
            gui->setInt(kHoldMs, hold_ms);
        }
        gui->clearLog();
    }

    std::vector<ValueWrite> levelTo(float level) {
        gui->clearLog();
        gui->setFloat(kLevel, level);
        return valueWrites(*gui);
    }

    std::vector<ValueWrite> idleAt(int32_t clock) {
        HostClock::set(clock);
        gui->clearLog();
        EXPECT_EQ(gui->request(GUI_IDLE), 1);  // OnIdle answers true
        return valueWrites(*gui);
    }

    std::unique_ptr<pxhost::GuiInstance> gui;
};

TEST_F(ZkPeakHold, PinTable) {
    checkPinTable(kModule, {
                               {"Animation Position", DR_OUT, DT_FLOAT, IO_UI_COMMUNICATION},
                               {"Animation Position", DR_IN, DT_FLOAT, IO_UI_COMMUNICATION},
                               {"Fall", DR_IN, DT_FLOAT, IO_UI_COMMUNICATION},
                               {"Count (MS)", DR_IN, DT_INT, IO_UI_COMMUNICATION},
                           });
}

TEST_F(ZkPeakHold, AudioSideSleeps) { checkAudioSideSleeps(kModule); }

TEST_F(ZkPeakHold, InitialiseFalseZeroesBothPositions) {
    gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
    gui->presetFloat(kLevel, 0.7f);
    gui->presetFloat(kHeld, 0.6f);
    gui->initialise(false);
    // Idle off, then 0.0 to pin 0 and pin 1; their notifications are ignored whole.
    EXPECT_EQ(opcodes(*gui), (std::vector<int32_t>{GUIHOST_SET_IDLE, GUIHOST_SET_PIN_VALUE,
                                                   GUIHOST_SET_PIN_VALUE}));
    EXPECT_EQ(valueWrites(*gui),
              (std::vector<ValueWrite>{floatWrite(kLevel, 0.0f), floatWrite(kHeld, 0.0f)}));
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{0});
    expectIdleCallsWellFormed(*gui);
}

TEST_F(ZkPeakHold, FirstNineNotificationsAreIgnoredWhole) {
    make(0.5f, 100);
    gui->clearLog();
    // Notifications 3 to 9 (1 and 2 were those of Initialise's writes).
    for (int n = 3; n <= 9; ++n) {
        gui->setFloat(kLevel, 0.5f);
        EXPECT_TRUE(gui->log().empty()) << "notification " << n;
    }
    // The tenth is handled: a new peak.
    gui->setFloat(kLevel, 0.5f);
    EXPECT_EQ(valueWrites(*gui), std::vector<ValueWrite>{floatWrite(kHeld, 0.5f)});
    EXPECT_EQ(gui->getFloat(kHeld), 0.5f);
}

TEST_F(ZkPeakHold, FreshObjectWithoutInitialiseIgnoresNineToo) {
    gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
    for (int n = 1; n <= 9; ++n) {
        gui->setFloat(kLevel, 0.5f);
    }
    EXPECT_TRUE(gui->log().empty());
    gui->setFloat(kLevel, 0.5f);
    EXPECT_EQ(valueWrites(*gui), std::vector<ValueWrite>{floatWrite(kHeld, 0.5f)});
}

TEST_F(ZkPeakHold, NewPeakIsHeldAndItsOwnNotificationOnlyRefreshes) {
    ready(0.5f, 100);
    gui->setFloat(kLevel, 0.8f);
    // Reads 0, 1, 2, 3; writes the peak; the write's notification reads 0 to 3 again
    // and does nothing else; the idle state does not change.
    EXPECT_EQ(valueWrites(*gui), std::vector<ValueWrite>{floatWrite(kHeld, 0.8f)});
    EXPECT_EQ(gui->count(GUIHOST_GET_PIN_VALUE), 8u);
    EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);
    EXPECT_FALSE(gui->idleOn());
    const auto& log = gui->log();
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[0].index, kLevel);
    EXPECT_EQ(log[1].index, kHeld);
    EXPECT_EQ(log[2].index, kFall);
    EXPECT_EQ(log[3].index, kHoldMs);
    EXPECT_EQ(log[4].opcode, GUIHOST_SET_PIN_VALUE);
}

TEST_F(ZkPeakHold, LevelIsLimitedToOneWithoutLowerLimit) {
    ready(0.5f, 100);
    EXPECT_EQ(levelTo(1.5f), std::vector<ValueWrite>{floatWrite(kHeld, 1.0f)});
    EXPECT_EQ(gui->getFloat(kHeld), 1.0f);
    gui->presetFloat(kHeld, -2.0f);
    EXPECT_EQ(levelTo(-1.0f), std::vector<ValueWrite>{floatWrite(kHeld, -1.0f)});
}

TEST_F(ZkPeakHold, LevelAtOrBelowTheHeldValueSwitchesIdleOn) {
    ready(0.5f, 100);
    levelTo(0.6f);
    EXPECT_TRUE(levelTo(0.6f).empty());  // equal: no new peak
    EXPECT_TRUE(gui->idleOn());
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{1});
    expectIdleCallsWellFormed(*gui);
    EXPECT_TRUE(levelTo(0.1f).empty());
    EXPECT_TRUE(gui->idleOn());
}

TEST_F(ZkPeakHold, OtherPinsRefreshButDoNotAct) {
    ready(0.5f, 100);
    gui->setFloat(kFall, 0.25f);
    gui->setInt(kHoldMs, 40);
    gui->setFloat(kHeld, 0.9f);
    EXPECT_TRUE(valueWrites(*gui).empty());
    EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);
    EXPECT_EQ(gui->count(GUIHOST_GET_PIN_VALUE), 12u);
}

TEST_F(ZkPeakHold, HoldsForCountMsAfterTheLastPeak) {
    ready(0.5f, 500);
    levelTo(0.8f);  // peak at 1000
    HostClock::set(1200);
    levelTo(0.2f);  // idle on
    EXPECT_TRUE(idleAt(1400).empty());
    EXPECT_TRUE(idleAt(1500).empty());  // 1000 + 500 >= 1500: still holding
    EXPECT_EQ(idleAt(1501), std::vector<ValueWrite>{floatWrite(kHeld, 0.4f)});
    EXPECT_TRUE(gui->idleOn());
}

TEST_F(ZkPeakHold, GeometricFallStopsBelowOneThousandth) {
    ready(0.5f, 0);
    levelTo(1.0f);
    levelTo(0.0f);
    float expected = 1.0f;
    for (int step = 1; step <= 10; ++step) {
        SCOPED_TRACE(step);
        expected *= 0.5f;
        EXPECT_TRUE(gui->idleOn());
        EXPECT_EQ(idleAt(1001 + step), std::vector<ValueWrite>{floatWrite(kHeld, expected)});
    }
    // 2^-10 = 0.0009765625 is below 0.001: idle off, the value is left on pin 1.
    EXPECT_FALSE(gui->idleOn());
    EXPECT_EQ(gui->getFloat(kHeld), 0.0009765625f);
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{0});
}

TEST_F(ZkPeakHold, FallOfZeroDropsToZeroAtOnce) {
    ready(0.0f, 0);
    levelTo(0.7f);
    levelTo(0.3f);
    EXPECT_EQ(idleAt(1001), std::vector<ValueWrite>{floatWrite(kHeld, 0.0f)});
    EXPECT_FALSE(gui->idleOn());
}

TEST_F(ZkPeakHold, FallOfOneOrMoreNeverStops) {
    ready(1.0f, 0);
    levelTo(0.5f);
    levelTo(0.5f);
    for (int step = 1; step <= 5; ++step) {
        EXPECT_EQ(idleAt(1001 + step), std::vector<ValueWrite>{floatWrite(kHeld, 0.5f)});
    }
    EXPECT_TRUE(gui->idleOn());
}

TEST_F(ZkPeakHold, IdleReadsHeldAndFallAfreshButNotTheHoldTime) {
    ready(0.5f, 100);
    levelTo(0.8f);
    levelTo(0.1f);
    gui->presetFloat(kHeld, 0.6f);
    gui->presetFloat(kFall, 0.25f);
    gui->presetInt(kHoldMs, 100000);  // not noticed: m_hold_ms keeps 100
    EXPECT_TRUE(idleAt(1100).empty());
    EXPECT_EQ(idleAt(1101), std::vector<ValueWrite>{floatWrite(kHeld, 0.15f)});
}

TEST_F(ZkPeakHold, NewPeakWhileFallingRestartsTheHold) {
    ready(0.5f, 100);
    levelTo(0.8f);
    levelTo(0.1f);
    EXPECT_EQ(idleAt(1101), std::vector<ValueWrite>{floatWrite(kHeld, 0.4f)});
    HostClock::set(1150);
    EXPECT_EQ(levelTo(0.9f), std::vector<ValueWrite>{floatWrite(kHeld, 0.9f)});
    EXPECT_TRUE(gui->idleOn());  // unchanged
    EXPECT_TRUE(idleAt(1250).empty());
    EXPECT_EQ(idleAt(1251), std::vector<ValueWrite>{floatWrite(kHeld, 0.45f)});
}

TEST_F(ZkPeakHold, NewPeakWhileIdleOffOnlyRaisesTheHeldValue) {
    ready(0.5f, 100);
    levelTo(0.8f);
    EXPECT_FALSE(gui->idleOn());
    EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);
    EXPECT_EQ(levelTo(0.9f), std::vector<ValueWrite>{floatWrite(kHeld, 0.9f)});
    EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);
}

TEST_F(ZkPeakHold, InitialiseTrueKeepsPinsAndCounters) {
    ready(0.5f, 100);
    levelTo(0.8f);  // peak at 1000
    gui->clearLog();
    gui->initialise(true);
    EXPECT_EQ(opcodes(*gui), std::vector<int32_t>{GUIHOST_SET_IDLE});
    EXPECT_EQ(gui->getFloat(kHeld), 0.8f);
    EXPECT_EQ(gui->getFloat(kLevel), 0.8f);
    // m_notify_count was kept: the next notification is handled at once.
    HostClock::set(1050);
    EXPECT_TRUE(levelTo(0.2f).empty());
    EXPECT_TRUE(gui->idleOn());
    // m_peak_time was kept: the hold still ends at 1100.
    EXPECT_TRUE(idleAt(1100).empty());
    EXPECT_EQ(idleAt(1101), std::vector<ValueWrite>{floatWrite(kHeld, 0.4f)});
}

TEST_F(ZkPeakHold, InitialiseFalseResetsTheCounters) {
    ready(0.5f, 100);
    levelTo(0.8f);
    gui->initialise(false);
    gui->clearLog();
    for (int n = 3; n <= 9; ++n) {
        gui->setFloat(kLevel, 0.5f);
    }
    EXPECT_TRUE(gui->log().empty());
    EXPECT_EQ(levelTo(0.5f), std::vector<ValueWrite>{floatWrite(kHeld, 0.5f)});
}

// The clock is signed 32-bit and wraps; the end of the hold is computed with wrap-around.
TEST_F(ZkPeakHold, HoldAcrossTheClockWrap) {
    ready(0.5f, 500);
    HostClock::set(INT32_MAX - 100);
    levelTo(0.8f);  // hold ends at INT32_MIN + 399
    levelTo(0.1f);
    EXPECT_TRUE(idleAt(INT32_MAX).empty());
    EXPECT_TRUE(idleAt(INT32_MIN + 399).empty());
    EXPECT_EQ(idleAt(INT32_MIN + 400), std::vector<ValueWrite>{floatWrite(kHeld, 0.4f)});
}

TEST_F(ZkPeakHold, LongHoldIsNotCutShortByOverflow) {
    ready(0.5f, INT32_MAX);
    levelTo(0.8f);  // peak at 1000: 1000 + INT32_MAX does not fit in 32 bits
    levelTo(0.1f);
    EXPECT_TRUE(idleAt(2000).empty());
    EXPECT_TRUE(idleAt(INT32_MAX).empty());
    EXPECT_TRUE(idleAt(INT32_MIN + 999).empty());  // INT32_MAX ms after the peak
    // A hold that ends across the wrap: over one millisecond after its end.
    HostClock::set(1000);
    ready(0.5f, INT32_MAX - 1000);
    levelTo(0.8f);  // peak at 1000, hold ends at INT32_MAX
    levelTo(0.1f);
    EXPECT_TRUE(idleAt(INT32_MAX).empty());
    EXPECT_EQ(idleAt(INT32_MIN), std::vector<ValueWrite>{floatWrite(kHeld, 0.4f)});
}

TEST_F(ZkPeakHold, NegativeHoldIsOverAtOnce) {
    for (const int32_t hold : {-5, INT32_MIN}) {
        SCOPED_TRACE(hold);
        HostClock::set(1000);
        ready(0.5f, hold);
        levelTo(0.8f);  // peak at 1000
        levelTo(0.1f);
        EXPECT_EQ(idleAt(1000), std::vector<ValueWrite>{floatWrite(kHeld, 0.4f)});
        EXPECT_EQ(idleAt(1001), std::vector<ValueWrite>{floatWrite(kHeld, 0.2f)});
        EXPECT_EQ(idleAt(5000), std::vector<ValueWrite>{floatWrite(kHeld, 0.1f)});
    }
}

}  // namespace
