// zk_GStop and zk_Lock (the same inactivity timer under two names) through the
// reference host, timed by the host clock.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "gui_instance.h"
#include "host_clock.h"
#include "zk_gui_side.h"
#include "zk_module_support.h"

namespace {

using namespace zk_support;

// Initialise starts the count, under either name.
const bool kGuiSides =
    declareGuiSide("zk_GStop", {.idle_on = true}) && declareGuiSide("zk_Lock", {.idle_on = true});

// Pin indices in the order of the pin table checked below; they also serve as the first argument
// of every get, set and preset call.
constexpr int32_t kPosition = 0;
constexpr int32_t kBool = 1;
constexpr int32_t kStop = 2;
constexpr int32_t kCount = 3;

// With a 5 s time-out this start puts the deadline at clock 10000.
constexpr int32_t kRestartClock = 5000;

// The parameter is the module name, so each test body runs once per name and must hold for both.
class InactivityTimer : public ::testing::TestWithParam<const char*> {
protected:
    // A GUI side initialised at `clock` with "Stop (s)" at `stop`.
    void start(int32_t stop, int32_t clock = kRestartClock) {
        // The clock is set before the module exists because the deadline is counted from the
        // moment of initialise. It is shared by all instances, so setting it here also frees each
        // looped case from the time the previous one used up.
        pxhost::HostClock::set(clock);
        gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(GetParam()));
        ASSERT_TRUE(gui->valid());
        ASSERT_EQ(gui->pinCount(), 4);
        // Must come before initialise, which already starts the count with this value.
        gui->presetInt(kStop, stop);
        gui->initialise(true);
    }

    // Idle has to be on here: expiry is only noticed in an idle call, so with idle off the count
    // would never end.
    void expectCounting() {
        EXPECT_EQ(gui->getFloat(kPosition), 0.0f);
        EXPECT_EQ(gui->getInt(kBool), 0);
        EXPECT_TRUE(gui->idleOn());
    }

    void expectExpired() {
        EXPECT_EQ(gui->getFloat(kPosition), 1.0f);
        EXPECT_EQ(gui->getInt(kBool), 1);
        EXPECT_FALSE(gui->idleOn());
    }

    // One idle call `ms` after the previous moment.
    void idleAfter(int32_t ms) {
        // Advancing comes first, so the module sees the new time; 0 gives an idle call at the same
        // millisecond.
        pxhost::HostClock::advance(ms);
        ASSERT_TRUE(gui->idle());
    }

    // Call it only while the clock still stands where the count began. The extra millisecond
    // matters because the deadline itself does not expire: 5 s needs 5001 ms.
    void expire() {
        idleAfter(gui->getInt(kStop) * 1000 + 1);
        expectExpired();
    }

    std::unique_ptr<pxhost::GuiInstance> gui;
};

TEST_P(InactivityTimer, PinTable) {
    checkPinTable(GetParam(), {
                                  {"Animation Position", DR_IN, DT_FLOAT, IO_UI_COMMUNICATION},
                                  {"Bool", DR_OUT, DT_BOOL, IO_UI_COMMUNICATION},
                                  {"Stop (s)", DR_IN, DT_INT, IO_UI_COMMUNICATION},
                                  {"Count", DR_IN, DT_INT, IO_UI_COMMUNICATION},
                              });
}

TEST_P(InactivityTimer, AudioSideSleeps) { checkAudioSideSleeps(GetParam()); }

TEST_P(InactivityTimer, InitialiseRestartsWhateverTheFlag) {
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        // Built by hand because start always passes true; the presets differ from the counting
        // state, so the reset shows.
        pxhost::GuiInstance timer(utilkit(), row(GetParam()));
        timer.presetFloat(kPosition, 0.5f);
        timer.presetInt(kBool, 1);
        timer.initialise(flag);
        EXPECT_EQ(timer.getFloat(kPosition), 0.0f);
        EXPECT_EQ(timer.getInt(kBool), 0);
        EXPECT_TRUE(timer.idleOn());
    }
}

TEST_P(InactivityTimer, CountsDownAndExpires) {
    start(5);
    expectCounting();
    struct Step {
        int32_t advance_ms;
        int32_t count;
        bool expired;
    };
    // Count is the time left cut down to whole seconds. From 5000 with the deadline at 10000,
    // clock 5001 leaves 4999 ms and shows 4; clock 9001 leaves 999 ms and shows 0, a full second
    // before expiry.
    const std::vector<Step> steps{
        {0, 5, false},    {1, 4, false},    {1000, 3, false}, {1000, 2, false},
        {1000, 1, false}, {1000, 0, false}, {998, 0, false},  {1, 0, false},  // at the deadline
        {1, 0, true},  // the first clock strictly later
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("clock " + std::to_string(pxhost::HostClock::now() + step.advance_ms));
        idleAfter(step.advance_ms);
        EXPECT_EQ(gui->getInt(kCount), step.count);
        if (step.expired) {
            expectExpired();
        } else {
            expectCounting();
        }
    }
    EXPECT_TRUE(gui->findings().empty());
}

TEST_P(InactivityTimer, LateIdleShowsNegativeCount) {
    start(2);
    idleAfter(3500);
    // 2000 - 3500 leaves -1500 ms, and the division cuts toward zero, giving -1 and not -2.
    EXPECT_EQ(gui->getInt(kCount), -1);
    expectExpired();
}

TEST_P(InactivityTimer, OwnWritesRestartNothing) {
    start(5);
    // One write each to pins 0 and 1; had the notification of the write to pin 0
    // restarted the module, it would have written again, nested.
    EXPECT_EQ(valueWrites(*gui),
              (std::vector<ValueWrite>{floatWrite(kPosition, 0.0f), intWrite(kBool, 0)}));
    gui->clearLog();
    idleAfter(1000);
    // 5001 ms in total: Count is written once more before the two expiry writes. If the write of
    // 1.0 to pin 0 counted as an outside change, the timer would restart and 0.0 would follow.
    idleAfter(4001);
    EXPECT_EQ(valueWrites(*gui),
              (std::vector<ValueWrite>{intWrite(kCount, 4), intWrite(kCount, 0),
                                       floatWrite(kPosition, 1.0f), intWrite(kBool, 1)}));
    expectExpired();
    EXPECT_TRUE(gui->findings().empty());
}

struct RestartCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(pxhost::GuiInstance&);
    int32_t stop_after;
};

// Each change, while counting 3 s into a 5 s time-out and once expired, begins the
// whole (possibly new) time-out again from the moment of the change.
TEST_P(InactivityTimer, RestartsOnOutsideChanges) {
    const std::vector<RestartCase> cases{
        {"position from outside", [](pxhost::GuiInstance& g) { g.setFloat(kPosition, 0.7f); }, 5},
        {"position set to its own value",
         [](pxhost::GuiInstance& g) { g.setFloat(kPosition, 0.0f); }, 5},
        {"new Stop (s)", [](pxhost::GuiInstance& g) { g.setInt(kStop, 8); }, 8},
        {"Stop (s) to the same value", [](pxhost::GuiInstance& g) { g.setInt(kStop, 5); }, 5},
    };
    for (const RestartCase& c : cases) {
        for (const bool expired : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (expired ? ", expired" : ", counting"));
            start(5);
            if (expired) {
                expire();
            } else {
                idleAfter(3000);
            }
            c.change(*gui);
            // Checked before any idle call: the change itself must reset both pins and, after
            // expiry, switch idle back on.
            expectCounting();
            // Count is refreshed by an idle call, so one at the same millisecond is needed before
            // reading it.
            idleAfter(0);
            EXPECT_EQ(gui->getInt(kCount), c.stop_after);
            // Exactly at the new deadline, still counting. For the 8 s case changed at clock 8000,
            // that is 16000, and expiry shows at 16001.
            idleAfter(c.stop_after * 1000);
            expectCounting();
            idleAfter(1);
            expectExpired();
        }
    }
}

TEST_P(InactivityTimer, ChangesOfOtherPinsRestartNothing) {
    start(5);
    idleAfter(3000);
    gui->setInt(kBool, 1);
    gui->setInt(kCount, 9);
    // This idle call replaces the outside 9 in Count with the time left, while Bool keeps its 1
    // because it is written only at a restart or at expiry.
    idleAfter(0);
    EXPECT_EQ(gui->getInt(kCount), 2) << "still 2 s left, not a new 5";
    EXPECT_EQ(gui->getInt(kBool), 1) << "nothing wrote over the outside value";
}

// The module starts at `clock` and gets a single idle call `advance_ms` later; `count` and
// `expired` describe the pins after that call.
struct EdgeCase {
    const char* what;
    int32_t clock;
    int32_t stop;
    int32_t advance_ms;
    int32_t count;
    bool expired;
};

TEST_P(InactivityTimer, UnusualTimeOuts) {
    // A time-out of 0 puts the deadline on the start itself, which is not yet past. With -3 it
    // lies 3000 ms before the start, so the first idle call expires. 2147483 s is 2147483000 ms,
    // just under INT32_MAX. Starting at INT32_MAX - 500, 5 s ends at INT32_MIN + 4499, so
    // comparing the two clocks directly would expire at once; the wrapped difference still gives
    // 5000 ms.
    const std::vector<EdgeCase> cases{
        {"0 s, same millisecond", 1000, 0, 0, 0, false},
        {"0 s, one millisecond later", 1000, 0, 1, 0, true},
        {"negative", 1000, -3, 0, -3, true},
        {"largest that fits", 0, 2147483, 0, 2147483, false},
        // 2147484000 ms wraps to -2147483296: a deadline in the past, reached at once.
        {"product beyond 32 bits wraps", 0, 2147484, 0, -2147483, true},
        // The deadline lies past the clock's wrap-around; the timer still runs 5 s.
        {"deadline past the wrap, before it", INT32_MAX - 500, 5, 0, 5, false},
        {"deadline past the wrap, at the deadline", INT32_MAX - 500, 5, 5000, 0, false},
        {"deadline past the wrap, after it", INT32_MAX - 500, 5, 5001, 0, true},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.stop, c.clock);
        idleAfter(c.advance_ms);
        EXPECT_EQ(gui->getInt(kCount), c.count);
        if (c.expired) {
            expectExpired();
        } else {
            expectCounting();
        }
    }
}

// The module name becomes the test name suffix, which works because it holds only letters, digits
// and underscores and differs between the two.
INSTANTIATE_TEST_SUITE_P(Utilkit, InactivityTimer, ::testing::Values("zk_GStop", "zk_Lock"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
