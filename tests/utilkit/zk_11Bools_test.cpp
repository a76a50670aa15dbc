// zk_11Bools through the reference host.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gui_instance.h"
#include "host_clock.h"
#include "zk_gui_side.h"
#include "zk_module_support.h"

namespace {

using namespace zk_support;

// The selector never switches idle requests on, so closing sends none.
const bool kGuiSide = declareGuiSide("zk_11Bools", {.close_switches = {}});

constexpr const char* kModule = "zk_11Bools";

// Positions in the module's pin table, which PinTable checks in this order. Animation Position is
// declared DR_OUT and the Bools DR_IN, yet the module reads the first and writes the others.
constexpr int32_t kPosition = 0;
constexpr int32_t kIndex = 1;
constexpr int32_t kFirstBool = 2;
constexpr int32_t kSteps = 11;

class ZkElevenBools : public ::testing::Test {
protected:
    // The log is left as initialise(false) made it, so that InitialiseSwitchesIdleOffOnly can
    // check it. The swallow is still pending when a test body starts; a test that wants writes
    // from its first position calls armed() first.
    void SetUp() override {
        pxhost::HostClock::set(0);
        gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
        ASSERT_TRUE(gui->valid());
        ASSERT_EQ(gui->pinCount(), 13);
        gui->initialise(false);
    }

    // Initialise, then the first notification (swallowed), then a clean log.
    void armed() {
        // Spends the swallow on INDEX, so the module has not yet acted on a position when the test
        // goes on.
        gui->setInt(kIndex, 0);
        gui->clearLog();
    }

    // The twelve writes expected for step n: INDEX, then Bool pins 2 to 12.
    static std::vector<ValueWrite> writesFor(int32_t n) {
        // INDEX carries the step as a float, so a large step is rounded: INT32_MAX is expected as
        // 2147483648.0f. For n outside 0 to 10 no k matches and the eleven Bools are expected to
        // be 0.
        std::vector<ValueWrite> writes{floatWrite(kIndex, static_cast<float>(n))};
        for (int32_t k = 0; k < kSteps; ++k) {
            writes.push_back(intWrite(kFirstBool + k, k == n ? 1 : 0));
        }
        return writes;
    }

    // Sets the position and answers the writes the module made for it.
    std::vector<ValueWrite> positionTo(float x) {
        // Limits the answer to the writes of this one position. Setting a value the pin already
        // holds still notifies the module, which HostStateGate relies on when it sets 0.5 three
        // times.
        gui->clearLog();
        gui->setFloat(kPosition, x);
        return valueWrites(*gui);
    }

    std::unique_ptr<pxhost::GuiInstance> gui;
};

TEST_F(ZkElevenBools, PinTable) {
    std::vector<ExpectedPin> pins{
        {"Animation Position", DR_OUT, DT_FLOAT, IO_UI_COMMUNICATION},
        {"INDEX", DR_IN, DT_FLOAT, IO_UI_COMMUNICATION},
    };
    for (int k = 0; k < kSteps; ++k) {
        pins.push_back({"Bool", DR_IN, DT_BOOL, IO_UI_COMMUNICATION | IO_HOST_FLAG_4});
    }
    checkPinTable(kModule, pins);
}

TEST_F(ZkElevenBools, AudioSideSleeps) { checkAudioSideSleeps(kModule); }

TEST_F(ZkElevenBools, InitialiseSwitchesIdleOffOnly) {
    EXPECT_EQ(opcodes(*gui), std::vector<int32_t>{GUIHOST_SET_IDLE});
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{0});
    expectIdleCallsWellFormed(*gui);
}

TEST_F(ZkElevenBools, FirstNotificationIsSwallowedWithoutHostCall) {
    gui->clearLog();
    gui->setFloat(kPosition, 0.5f);  // even for pin 0
    // Not even the host state is queried, so the swallow comes before the gate.
    EXPECT_TRUE(gui->log().empty());
    EXPECT_EQ(positionTo(0.5f), writesFor(5));
}

TEST_F(ZkElevenBools, InitialiseArmsTheSwallowAgain) {
    armed();
    EXPECT_EQ(positionTo(0.3f), writesFor(3));
    // Without the renewed swallow, the 0.7 set below would write step 7 at once.
    gui->initialise(true);  // the flag plays no part
    gui->clearLog();
    gui->setFloat(kPosition, 0.7f);
    EXPECT_TRUE(gui->log().empty());
    EXPECT_EQ(positionTo(0.7f), writesFor(7));
}

TEST_F(ZkElevenBools, HostStateGate) {
    armed();
    gui->setHostState(2);
    EXPECT_TRUE(positionTo(0.5f).empty());
    // The gate stops the module before it reads the position: no GUIHOST_GET_PIN_VALUE follows the
    // query.
    EXPECT_EQ(opcodes(*gui), std::vector<int32_t>{GUIHOST_GET_HOST_STATE});
    const pxhost::GuiCall& query = gui->log()[0];
    EXPECT_EQ(query.index, 0);
    EXPECT_EQ(query.value, 0);
    EXPECT_EQ(query.ptr, 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(query.opt), 0u);
    // States 2 and -7 hold the writes back and 3 lets them through. A position refused by the gate
    // is not kept for later: the last call gives one set of twelve writes, not three.
    gui->setHostState(-7);
    EXPECT_TRUE(positionTo(0.5f).empty());
    gui->setHostState(3);
    EXPECT_EQ(positionTo(0.5f), writesFor(5));
}

TEST_F(ZkElevenBools, WritesIndexThenTheElevenBoolsInOrder) {
    armed();
    const std::vector<ValueWrite> writes = positionTo(0.0f);
    EXPECT_EQ(writes, writesFor(0));
    EXPECT_EQ(gui->getFloat(kIndex), 0.0f);
    EXPECT_EQ(gui->getInt(kFirstBool), 1);
    for (int32_t k = 1; k < kSteps; ++k) {
        EXPECT_EQ(gui->getInt(kFirstBool + k), 0);
    }
    // Each own write comes back as a notification, which queries the host state and ends.
    EXPECT_EQ(gui->count(GUIHOST_GET_HOST_STATE), 13u);
    // The thirteen queries are one for the position and twelve for the module's own writes. The
    // position is read once, because the echoed writes concern other pins.
    EXPECT_EQ(gui->count(GUIHOST_GET_PIN_VALUE), 1u);
    EXPECT_TRUE(gui->findings().empty());

    EXPECT_EQ(positionTo(1.0f), writesFor(10));
    EXPECT_EQ(gui->getFloat(kIndex), 10.0f);
    EXPECT_EQ(gui->getInt(kFirstBool + 10), 1);
    EXPECT_EQ(gui->getInt(kFirstBool), 0);
}

TEST_F(ZkElevenBools, RoundingCases) {
    armed();
    // The step is x * 10 + 0.5 cut toward zero, computed more finely than in float. 0.36f gives
    // 4.1, so 4. 0.35f lies just below 0.35 and gives 3.99999994, so 3; a float product would
    // round to 3.5 and end at 4. -0.2f gives -1.5, so -1, where rounding down would give -2.
    const struct {
        float x;
        int32_t step;
    } cases[] = {
        {0.36f, 4},  {0.35f, 3},   {0.05f, 1}, {0.95f, 9}, {1.05f, 10},
        {-0.1f, 0},  {-0.2f, -1},  {1.2f, 12}, {0.04f, 0}, {0.15f, 2},
        {-0.14f, 0}, {-0.15f, -1}, {0.5f, 5},  {0.45f, 4},  // 0.45f lies just below 0.45
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(positionTo(c.x), writesFor(c.step));
        EXPECT_EQ(gui->getFloat(kIndex), static_cast<float>(c.step));
    }
}

TEST_F(ZkElevenBools, OutOfRangeStepSetsAllBoolsFalse) {
    armed();
    // The step is not clamped to 0 to 10: INDEX shows -1 or 12 as computed, while no Bool matches
    // it.
    EXPECT_EQ(positionTo(-0.2f), writesFor(-1));
    for (int32_t k = 0; k < kSteps; ++k) {
        EXPECT_EQ(gui->getInt(kFirstBool + k), 0);
    }
    EXPECT_EQ(gui->getFloat(kIndex), -1.0f);
    EXPECT_EQ(positionTo(1.2f), writesFor(12));
    EXPECT_EQ(gui->getFloat(kIndex), 12.0f);
}

// Our choice where the conversion has no defined result: NaN gives step -1, sums at or
// above 2^31 give INT32_MAX and sums at or below -2^31 - 1 give INT32_MIN.
TEST_F(ZkElevenBools, UndefinedConversionsGiveFixedSteps) {
    armed();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Neither the sign nor the quiet bit of a NaN changes the step.
    EXPECT_EQ(positionTo(nan), writesFor(-1));
    EXPECT_EQ(positionTo(-nan), writesFor(-1));
    EXPECT_EQ(positionTo(std::bit_cast<float>(0x7F800001u)), writesFor(-1));  // signalling
    EXPECT_EQ(positionTo(inf), writesFor(INT32_MAX));
    EXPECT_EQ(gui->getFloat(kIndex), 2147483648.0f);
    EXPECT_EQ(positionTo(-inf), writesFor(INT32_MIN));
    EXPECT_EQ(gui->getFloat(kIndex), -2147483648.0f);
    EXPECT_EQ(positionTo(std::numeric_limits<float>::max()), writesFor(INT32_MAX));
    EXPECT_EQ(positionTo(std::numeric_limits<float>::lowest()), writesFor(INT32_MIN));
    EXPECT_EQ(positionTo(3.0e9f), writesFor(INT32_MAX));
    EXPECT_EQ(positionTo(-3.0e9f), writesFor(INT32_MIN));
    // Around the edges (floats there are 16 apart): the last ones still converted.
    EXPECT_EQ(positionTo(214748352.0f), writesFor(2147483520));    // sum 2147483520.5
    EXPECT_EQ(positionTo(214748368.0f), writesFor(INT32_MAX));     // sum 2147483680.5
    // Cutting toward zero gives -2147483519 here. INDEX cannot tell it from -2147483520, since
    // both round to the same float.
    EXPECT_EQ(positionTo(-214748352.0f), writesFor(-2147483519));  // sum -2147483519.5
    EXPECT_EQ(positionTo(-214748368.0f), writesFor(INT32_MIN));    // sum -2147483679.5
}

TEST_F(ZkElevenBools, NotificationForOtherPinsWritesNothing) {
    armed();
    // The gate is asked before the module looks at which pin changed, so one query is still
    // logged.
    gui->setFloat(kIndex, 3.0f);
    EXPECT_EQ(opcodes(*gui), std::vector<int32_t>{GUIHOST_GET_HOST_STATE});
    gui->clearLog();
    gui->setInt(kFirstBool + 4, 1);
    EXPECT_EQ(opcodes(*gui), std::vector<int32_t>{GUIHOST_GET_HOST_STATE});
}

TEST_F(ZkElevenBools, IdleAnswersTrue) {
    armed();
    // The request is answered although the module never switched idle on.
    EXPECT_EQ(gui->request(GUI_IDLE), 1);
    EXPECT_TRUE(gui->log().empty());
}

}  // namespace
