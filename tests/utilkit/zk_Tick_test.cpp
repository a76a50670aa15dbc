// zk_Tick through the reference host, on the host's clock.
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

// Brings the blinker to idle on for the GUI-side test every module shares.
void startTicking(pxhost::GuiInstance& gui) {
    // MS goes in before the mode pin because switching the list on reads MS to fix the first
    // deadline.
    gui.presetInt(2, 100);  // MS
    gui.setInt(3, 1);       // MODE list on
}
const bool kGuiSide = declareGuiSide("zk_Tick", {.wake = startTicking, .idle_on = true});
using pxhost::HostClock;

constexpr const char* kModule = "zk_Tick";

// Pins 0 and 1 are both named "Bool" and pins 3 and 4 both "MODE", so the tests tell them apart by
// index.
constexpr int32_t kBoolOut = 0;
constexpr int32_t kBoolState = 1;
constexpr int32_t kMs = 2;
constexpr int32_t kModeList = 3;
constexpr int32_t kModeFloat = 4;

class ZkTick : public ::testing::Test {
protected:
    // The clock is set through a static call and outlives a test, so each one starts again from
    // 1000. The deadlines below count from that value unless a test moves the clock.
    void SetUp() override { HostClock::set(1000); }

    // Both pins are preset before initialise because start-up reads them: MS to apply the floor,
    // the list to decide whether ticking begins. The log is kept, so it still holds the start-up
    // calls; a test interested in later calls clears it first. A failed ASSERT leaves this helper
    // but not the calling test.
    void make(int32_t ms, int32_t mode_list) {
        gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
        ASSERT_TRUE(gui->valid());
        ASSERT_EQ(gui->pinCount(), 5);
        gui->presetInt(kMs, ms);
        gui->presetInt(kModeList, mode_list);
        gui->initialise(false);
    }

    // One idle call at the given clock; answers the writes it made.
    std::vector<ValueWrite> idleAt(int32_t clock) {
        HostClock::set(clock);
        // Clearing here makes the answer cover this one call; whatever was logged earlier is lost.
        gui->clearLog();
        EXPECT_TRUE(gui->idle());
        return valueWrites(*gui);
    }

    // The order is part of the expectation: a toggle writes pin 0 and then pin 1, while switching
    // off writes pin 1 before pin 0.
    static std::vector<ValueWrite> toggledTo(int32_t value) {
        return {intWrite(kBoolOut, value), intWrite(kBoolState, value)};
    }

    std::unique_ptr<pxhost::GuiInstance> gui;
};

TEST_F(ZkTick, PinTable) {
    checkPinTable(kModule, {
                               {"Bool", DR_OUT, DT_BOOL, IO_UI_COMMUNICATION},
                               {"Bool", DR_IN, DT_BOOL, IO_UI_COMMUNICATION},
                               {"MS", DR_IN, DT_INT, IO_UI_COMMUNICATION},
                               {"MODE", DR_IN, DT_ENUM, IO_UI_COMMUNICATION, nullptr, "OFF=0,ON=1"},
                               {"MODE", DR_OUT, DT_FLOAT, IO_UI_COMMUNICATION},
                           });
}

TEST_F(ZkTick, AudioSideSleeps) { checkAudioSideSleeps(kModule); }

// The floor is a strict comparison: 24 is raised to 25, and 25 itself causes no write. With the
// list off, the raised value is the one write of the start-up.
TEST_F(ZkTick, StartUpRaisesMsToTheFloorOf25) {
    for (const int32_t ms : {10, 0, -3, 24, INT32_MIN}) {
        SCOPED_TRACE(ms);
        make(ms, 0);
        EXPECT_EQ(valueWrites(*gui), std::vector<ValueWrite>{intWrite(kMs, 25)});
        EXPECT_EQ(gui->getInt(kMs), 25);
        EXPECT_FALSE(gui->idleOn());
    }
    for (const int32_t ms : {25, 26, 1000}) {
        SCOPED_TRACE(ms);
        make(ms, 0);
        EXPECT_TRUE(valueWrites(*gui).empty());
        EXPECT_EQ(gui->getInt(kMs), ms);
    }
}

TEST_F(ZkTick, StartUpOffTouchesNothingElse) {
    make(100, 0);
    EXPECT_EQ(opcodes(*gui), (std::vector<int32_t>{GUIHOST_GET_PIN_VALUE, GUIHOST_GET_PIN_VALUE}));
    EXPECT_EQ(gui->log()[0].index, kMs);
    EXPECT_EQ(gui->log()[1].index, kModeList);
}

// Starting with the list already on leaves pin 4 alone, unlike switching the list on later, which
// writes 1.0 there. The first deadline is 1000 + 100 = 1100.
TEST_F(ZkTick, StartUpOnStartsTickingWithoutWritingPins) {
    make(100, 1);
    EXPECT_TRUE(gui->idleOn());
    EXPECT_TRUE(valueWrites(*gui).empty());
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{1});
    expectIdleCallsWellFormed(*gui);
    // The first toggle at the first idle call at least MS after entering On.
    EXPECT_TRUE(idleAt(1050).empty());
    EXPECT_TRUE(idleAt(1099).empty());
    EXPECT_EQ(idleAt(1100), toggledTo(1));
    EXPECT_EQ(gui->getInt(kBoolOut), 1);
    EXPECT_EQ(gui->getInt(kBoolState), 1);
    // The next interval is counted from the toggle's own clock reading.
    EXPECT_TRUE(idleAt(1199).empty());
    EXPECT_EQ(idleAt(1250), toggledTo(0));  // late: not made up
    // A fixed grid of 100 would have toggled at 1300. The deadline is 1250 + 100 = 1350, so 1349
    // is still silent.
    EXPECT_TRUE(idleAt(1349).empty());
    EXPECT_EQ(idleAt(1350), toggledTo(1));
}

// The deadline is 1000 + 25 = 1025. An interval of the original 10 would already have toggled by
// 1024.
TEST_F(ZkTick, StartUpOnUsesTheRaisedMs) {
    make(10, 1);
    EXPECT_TRUE(idleAt(1024).empty());
    EXPECT_EQ(idleAt(1025), toggledTo(1));
}

// Each toggle reads pin 1 afresh and inverts it, so a value put there from outside between two
// ticks decides the next output.
TEST_F(ZkTick, ToggleInvertsThePinOneState) {
    make(25, 1);
    gui->presetInt(kBoolState, 1);
    EXPECT_EQ(idleAt(1025), toggledTo(0));
    gui->presetInt(kBoolState, 0);
    EXPECT_EQ(idleAt(1050), toggledTo(1));
    gui->presetInt(kBoolState, 7);  // any non-zero value reads as true
    EXPECT_EQ(idleAt(1075), toggledTo(0));
    // The clock still stands at 1075 and the next deadline is 1100, so this answer of 1 comes from
    // a call that has nothing to toggle.
    EXPECT_EQ(gui->request(GUI_IDLE), 1);  // OnIdle answers true
}

TEST_F(ZkTick, FloorAppliesAtStartUpOnly) {
    make(100, 1);
    // The running deadline of 1100 stays. MS is read again at that toggle, giving 1100 + 5 = 1105
    // with no floor of 25 applied.
    gui->setInt(kMs, 5);  // no start, no stop, no write
    EXPECT_EQ(gui->count(GUIHOST_SET_PIN_VALUE), 0u);
    EXPECT_EQ(idleAt(1100), toggledTo(1));
    EXPECT_TRUE(idleAt(1104).empty());
    EXPECT_EQ(idleAt(1105), toggledTo(0));
}

TEST_F(ZkTick, MsOfZeroOrNegativeTogglesAtEveryIdleCall) {
    // INT32_MIN is the hard case: added to a wrapping clock it lands half the range away, which a
    // signed difference would take for a deadline still to come.
    for (const int32_t ms : {0, -40, INT32_MIN}) {
        SCOPED_TRACE(ms);
        // SetUp runs once for the whole loop, and the previous round left the clock at 1201.
        HostClock::set(1000);
        make(100, 1);
        EXPECT_EQ(idleAt(1100), toggledTo(1));
        gui->setInt(kMs, ms);
        EXPECT_TRUE(idleAt(1199).empty());  // the interval from 1100 was counted with 100
        EXPECT_EQ(idleAt(1200), toggledTo(0));
        EXPECT_EQ(idleAt(1200), toggledTo(1));  // from now on every idle call toggles
        EXPECT_EQ(idleAt(1200), toggledTo(0));
        EXPECT_EQ(idleAt(1201), toggledTo(1));
    }
}

TEST_F(ZkTick, ListModeOnWritesTheFloatModeUnderGuard) {
    make(100, 0);
    gui->clearLog();
    // Moving the clock shows that the interval counts from the switch-on, 5000 + 100, and not from
    // start-up.
    HostClock::set(5000);
    gui->setInt(kModeList, 1);
    // Read pin 3, MS for the next tick, idle on, 1.0 to pin 4; the host's notification
    // of that write is ignored (m_busy), so nothing follows it.
    EXPECT_EQ(opcodes(*gui), (std::vector<int32_t>{GUIHOST_GET_PIN_VALUE, GUIHOST_GET_PIN_VALUE,
                                                   GUIHOST_SET_IDLE, GUIHOST_SET_PIN_VALUE}));
    EXPECT_EQ(valueWrites(*gui), std::vector<ValueWrite>{floatWrite(kModeFloat, 1.0f)});
    EXPECT_EQ(gui->getFloat(kModeFloat), 1.0f);
    EXPECT_TRUE(gui->idleOn());
    EXPECT_TRUE(idleAt(5099).empty());
    EXPECT_EQ(idleAt(5100), toggledTo(1));
    // m_busy is back at 0: switching off works.
    gui->clearLog();
    gui->setInt(kModeList, 0);
    EXPECT_EQ(opcodes(*gui),
              (std::vector<int32_t>{GUIHOST_GET_PIN_VALUE, GUIHOST_SET_IDLE, GUIHOST_SET_PIN_VALUE,
                                    GUIHOST_SET_PIN_VALUE, GUIHOST_SET_PIN_VALUE}));
    EXPECT_EQ(valueWrites(*gui),
              (std::vector<ValueWrite>{floatWrite(kModeFloat, 0.0f), intWrite(kBoolState, 0),
                                       intWrite(kBoolOut, 0)}));
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{0});
    EXPECT_FALSE(gui->idleOn());
    EXPECT_EQ(gui->getInt(kBoolOut), 0);
    EXPECT_EQ(gui->getInt(kBoolState), 0);
}

TEST_F(ZkTick, ListModeOtherThanOneSwitchesOff) {
    make(100, 1);
    gui->clearLog();
    // On means exactly 1 here; another non-zero value such as 2 switches off.
    gui->setInt(kModeList, 2);
    EXPECT_FALSE(gui->idleOn());
    EXPECT_EQ(valueWrites(*gui),
              (std::vector<ValueWrite>{floatWrite(kModeFloat, 0.0f), intWrite(kBoolState, 0),
                                       intWrite(kBoolOut, 0)}));
}

TEST_F(ZkTick, FloatModeSwitchesAboveOneHalf) {
    make(100, 0);
    gui->clearLog();
    HostClock::set(2000);
    // From this pin the partner pin is written before idle is switched; from the list pin, idle is
    // switched first.
    gui->setFloat(kModeFloat, 0.51f);
    EXPECT_EQ(opcodes(*gui), (std::vector<int32_t>{GUIHOST_GET_PIN_VALUE, GUIHOST_GET_PIN_VALUE,
                                                   GUIHOST_SET_PIN_VALUE, GUIHOST_SET_IDLE}));
    EXPECT_EQ(valueWrites(*gui), std::vector<ValueWrite>{intWrite(kModeList, 1)});
    EXPECT_EQ(gui->getInt(kModeList), 1);
    EXPECT_TRUE(gui->idleOn());
    EXPECT_TRUE(idleAt(2099).empty());
    EXPECT_EQ(idleAt(2100), toggledTo(1));

    // Exactly 0.5 is off; the nested notification of pin 3 is ignored (m_busy).
    gui->clearLog();
    gui->setFloat(kModeFloat, 0.5f);
    EXPECT_EQ(opcodes(*gui), (std::vector<int32_t>{GUIHOST_GET_PIN_VALUE, GUIHOST_SET_PIN_VALUE,
                                                   GUIHOST_SET_PIN_VALUE, GUIHOST_SET_PIN_VALUE,
                                                   GUIHOST_SET_IDLE}));
    EXPECT_EQ(valueWrites(*gui),
              (std::vector<ValueWrite>{intWrite(kModeList, 0), intWrite(kBoolState, 0),
                                       intWrite(kBoolOut, 0)}));
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{0});
    EXPECT_FALSE(gui->idleOn());
    // Pin 4 keeps the 0.5 it was given and is not rewritten to 0.0.
    EXPECT_EQ(gui->getFloat(kModeFloat), 0.5f);
}

// Switching off does not compare with the present state, so both Bool pins are written again on
// each off request, whichever mode pin it came from.
TEST_F(ZkTick, SwitchingOffWritesFalseEvenWhenAlreadyFalse) {
    make(100, 0);
    gui->clearLog();
    gui->setFloat(kModeFloat, 0.0f);
    EXPECT_EQ(valueWrites(*gui),
              (std::vector<ValueWrite>{intWrite(kModeList, 0), intWrite(kBoolState, 0),
                                       intWrite(kBoolOut, 0)}));
    gui->clearLog();
    gui->setInt(kModeList, 0);
    EXPECT_EQ(valueWrites(*gui),
              (std::vector<ValueWrite>{floatWrite(kModeFloat, 0.0f), intWrite(kBoolState, 0),
                                       intWrite(kBoolOut, 0)}));
}

TEST_F(ZkTick, OtherPinsStartOrStopNothing) {
    make(100, 1);
    gui->clearLog();
    gui->setInt(kBoolOut, 1);
    gui->setInt(kBoolState, 1);
    // A new MS makes no host call by itself; it is picked up when the next interval is set.
    gui->setInt(kMs, 300);
    EXPECT_TRUE(gui->log().empty());
    EXPECT_TRUE(gui->idleOn());
}

// The clock is signed 32-bit and wraps; deadlines across the wrap still hold.
TEST_F(ZkTick, TicksAcrossTheClockWrap) {
    make(100, 0);
    HostClock::set(INT32_MAX - 10);
    // From INT32_MAX - 10 it takes 11 steps to reach INT32_MIN, which leaves 89 of the 100.
    gui->setInt(kModeList, 1);  // next tick at INT32_MIN + 89
    // The deadline is already a large negative number here, so a plain clock >= deadline test
    // would toggle too early.
    EXPECT_TRUE(idleAt(INT32_MAX - 5).empty());
    EXPECT_TRUE(idleAt(INT32_MAX).empty());
    EXPECT_TRUE(idleAt(INT32_MIN + 88).empty());
    EXPECT_EQ(idleAt(INT32_MIN + 89), toggledTo(1));
    EXPECT_TRUE(idleAt(INT32_MIN + 188).empty());
    EXPECT_EQ(idleAt(INT32_MIN + 189), toggledTo(0));
}

// INT32_MAX is the longest interval whose distance to the deadline still fits a positive signed
// difference. The idle calls at 2000, at the top of the range and one step before the deadline
// must all stay silent.
TEST_F(ZkTick, LargeIntervalIsNotCutShortByOverflow) {
    make(INT32_MAX, 0);
    HostClock::set(1000);
    gui->setInt(kModeList, 1);
    EXPECT_TRUE(idleAt(2000).empty());
    EXPECT_TRUE(idleAt(INT32_MAX).empty());
    EXPECT_TRUE(idleAt(INT32_MIN + 998).empty());
    EXPECT_EQ(idleAt(INT32_MIN + 999), toggledTo(1));  // 1000 + INT32_MAX, wrapped
}

}  // namespace
