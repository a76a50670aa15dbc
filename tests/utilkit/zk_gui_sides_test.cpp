// What every utilkit GUI side does alike, over every registry row: a module message does
// nothing, and closing sends nothing but the switch of idle requests off. Where a module
// differs (its pins can switch idle on first, or it never switches idle at all), its own
// test file declares how (zk_gui_side.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_instance.h"
#include "host_clock.h"
#include "zk_gui_side.h"
#include "zk_module_support.h"

namespace {

using namespace zk_support;

TEST(ZkGuiSides, ModuleMessageDoesNothingAndCloseSwitchesIdleOff) {
    pxhost::HostClock::set(1000);
    for (const pxhost::ModuleInfo& module : utilkit().modules()) {
        SCOPED_TRACE(module.name);
        const GuiSide side = guiSide(module.name);
        pxhost::GuiInstance gui(utilkit(), module.index);
        ASSERT_TRUE(gui.valid());
        gui.initialise(false);
        if (side.wake != nullptr) {
            side.wake(gui);
        }
        EXPECT_EQ(gui.idleOn(), side.idle_on);

        gui.clearLog();
        int32_t payload = 0;
        EXPECT_EQ(gui.request(GUI_MODULE_MSG, 1, 2, &payload), 0);
        EXPECT_TRUE(gui.log().empty());

        EXPECT_EQ(gui.close(), 1);
        EXPECT_EQ(idleSwitches(gui), side.close_switches);
        EXPECT_EQ(opcodes(gui), std::vector<int32_t>(side.close_switches.size(), GUIHOST_SET_IDLE));
        expectIdleCallsWellFormed(gui);
        EXPECT_TRUE(gui.findings().empty());
    }
}

}  // namespace
