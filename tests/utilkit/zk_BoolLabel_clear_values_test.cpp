// zk_BoolLabel's Clear pin acts only when it changes to 0: any other value, 1 or not,
// leaves the label, the count and the idle state alone.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gui_instance.h"
#include "host_clock.h"
#include "loaded_plugin.h"
#include "row_by_name.h"

namespace {

constexpr int32_t kDescription = 0;
constexpr int32_t kSelection = 1;
constexpr int32_t kOutputIn = 2;
constexpr int32_t kOutputOut = 3;
constexpr int32_t kClear = 4;
constexpr int32_t kFirstBool = 5;
constexpr int32_t kDefaultText = 21;
constexpr int32_t kTimeOut = 22;

size_t labelWrites(const pxhost::GuiInstance& gui) {
    size_t writes = 0;
    for (const pxhost::GuiCall& call : gui.log()) {
        if (call.opcode == GUIHOST_SET_PIN_TEXT &&
            (call.index == kOutputIn || call.index == kOutputOut)) {
            ++writes;
        }
    }
    return writes;
}

TEST(ZkBoolLabelClear, ValuesOtherThanZeroDoNothing) {
    const pxhost::PluginLibrary& utilkit = pxtest::plugin("utilkit");
    for (const int32_t value : {2, -1, 255, 256, INT32_MIN, INT32_MAX, 1}) {
        SCOPED_TRACE("Clear " + std::to_string(value));
        pxhost::HostClock::set(0);
        pxhost::GuiInstance gui(utilkit, pxtest::rowByName(utilkit, "zk_BoolLabel"));
        ASSERT_TRUE(gui.valid());
        gui.presetText(kDescription, "A:,B:,");
        gui.presetText(kSelection, "on,off,");
        gui.presetText(kDefaultText, "dflt");
        gui.presetInt(kTimeOut, 3);
        gui.initialise(false);
        gui.setInt(kFirstBool, 1);  // shows "A:on" and starts the count
        ASSERT_EQ(gui.getText(kOutputOut), "A:on");
        ASSERT_TRUE(gui.idleOn());

        gui.clearLog();
        gui.setInt(kClear, value);
        EXPECT_EQ(labelWrites(gui), 0u);
        EXPECT_EQ(gui.count(GUIHOST_SET_IDLE), 0u);
        EXPECT_EQ(gui.getText(kOutputOut), "A:on");
        // The count runs on untouched: the default text comes on the fourth idle call.
        EXPECT_EQ(gui.idleFor(100), 4);
        EXPECT_EQ(gui.getText(kOutputIn), "dflt");
        EXPECT_EQ(gui.getText(kOutputOut), "dflt");
    }
}

}  // namespace
