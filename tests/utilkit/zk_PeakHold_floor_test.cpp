// zk_PeakHold stops falling only once the held value is below 0.001: a fall that lands
// exactly on 0.001 keeps idle on for one more step.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "gui_instance.h"
#include "host_clock.h"
#include "loaded_plugin.h"
#include "module_row.h"

namespace {

using pxhost::HostClock;

constexpr int32_t kLevel = 0;
constexpr int32_t kHeld = 1;
constexpr int32_t kFall = 2;
constexpr int32_t kHoldMs = 3;
// Notifications ignored after Initialise(false), two of them its own writes.
constexpr int32_t kIgnoredNotifications = 9;
constexpr int32_t kInitialiseWrites = 2;

// The held values written to pin 1, as float bits.
std::vector<uint32_t> heldWrites(const pxhost::GuiInstance& gui) {
    std::vector<uint32_t> writes;
    for (const pxhost::GuiCall& call : gui.log()) {
        if (call.opcode == GUIHOST_SET_PIN_VALUE && call.index == kHeld) {
            writes.push_back(std::bit_cast<uint32_t>(call.opt));
        }
    }
    return writes;
}

TEST(ZkPeakHoldFloor, FallOntoTheFloorKeepsIdleOn) {
    constexpr float kFloor = 0.001f;
    constexpr float kPeak = 0.002f;
    constexpr float kHalf = 0.5f;
    static_assert(kPeak * kHalf == kFloor, "one step lands exactly on the floor");

    const pxhost::PluginLibrary& utilkit = pxtest::plugin("utilkit");
    HostClock::set(1000);
    pxhost::GuiInstance gui(utilkit, pxtest::moduleRow(utilkit, "zk_PeakHold"));
    ASSERT_TRUE(gui.valid());
    gui.presetFloat(kFall, kHalf);
    gui.presetInt(kHoldMs, 0);
    gui.initialise(false);
    for (int32_t i = kInitialiseWrites; i < kIgnoredNotifications; ++i) {
        gui.setInt(kHoldMs, 0);
    }
    gui.setFloat(kLevel, kPeak);  // a new peak, held
    gui.setFloat(kLevel, 0.0f);   // at or below it: the fall begins
    ASSERT_TRUE(gui.idleOn());
    ASSERT_EQ(gui.getFloat(kHeld), kPeak);

    gui.clearLog();
    HostClock::advance(1);
    EXPECT_EQ(gui.request(GUI_IDLE), 1);
    EXPECT_EQ(heldWrites(gui), std::vector<uint32_t>{std::bit_cast<uint32_t>(kFloor)});
    EXPECT_TRUE(gui.idleOn()) << "0.001 is not below 0.001";

    gui.clearLog();
    HostClock::advance(1);
    EXPECT_EQ(gui.request(GUI_IDLE), 1);
    EXPECT_EQ(heldWrites(gui), std::vector<uint32_t>{std::bit_cast<uint32_t>(kFloor * kHalf)});
    EXPECT_FALSE(gui.idleOn());
}

}  // namespace
