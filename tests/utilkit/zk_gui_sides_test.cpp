// What every utilkit GUI side does alike, over every registry row: a module message does
// nothing, and closing sends nothing but the switch of idle requests off (none at all from
// the eleven bools selector, which never switches them on). Where a module's pins can
// switch idle on, they do so first, so that closing has something to switch off.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui_instance.h"
#include "host_clock.h"
#include "zk_module_support.h"

namespace {

using namespace zk_support;

// How a module's GUI side differs from the common case (idle stays off until closed, and
// closing switches it off).
struct GuiSide {
    // After Initialise(false): brings the module to idle on through its pins.
    void (*wake)(pxhost::GuiInstance& gui) = nullptr;
    bool idle_on = false;
    std::vector<int32_t> close_switches{0};
};

void selectFirstLabel(pxhost::GuiInstance& gui) {
    gui.presetText(0, "A:,B:,");   // Description
    gui.presetText(1, "on,off,");  // Selection
    gui.presetInt(22, 3);          // Time-Out
    gui.setInt(5, 1);              // the first Bool
}

void startTicking(pxhost::GuiInstance& gui) {
    gui.presetInt(2, 100);  // MS
    gui.setInt(3, 1);       // MODE list on
}

void fallFromPeak(pxhost::GuiInstance& gui) {
    gui.presetFloat(2, 0.5f);  // Fall
    // Initialise's two writes came back as notifications; seven more are ignored too.
    for (int i = 0; i < 7; ++i) {
        gui.setInt(3, 100);  // Count (MS)
    }
    gui.setFloat(0, 0.8f);  // a peak
    gui.setFloat(0, 0.1f);  // below it: wait, then fall
}

void copyText(pxhost::GuiInstance& gui) {
    gui.presetInt(3, 3);     // TIMEOUT
    gui.setText(0, "text");  // INPUT, copied in MODE Left 2 Right
}

const std::map<std::string, GuiSide>& differences() {
    static const std::map<std::string, GuiSide> sides{
        {"zk_11Bools", {.close_switches = {}}},
        {"zk_BoolLabel", {.wake = selectFirstLabel, .idle_on = true}},
        {"zk_Tick", {.wake = startTicking, .idle_on = true}},
        {"zk_PeakHold", {.wake = fallFromPeak, .idle_on = true}},
        {"zk_TextPass2", {.wake = copyText, .idle_on = true}},
        {"zk_GStop", {.idle_on = true}},  // Initialise starts the count
        {"zk_Lock", {.idle_on = true}},
    };
    return sides;
}

TEST(ZkGuiSides, ModuleMessageDoesNothingAndCloseSwitchesIdleOff) {
    pxhost::HostClock::set(1000);
    for (const pxhost::ModuleInfo& module : utilkit().modules()) {
        SCOPED_TRACE(module.name);
        const auto found = differences().find(module.name);
        const GuiSide side = found != differences().end() ? found->second : GuiSide{};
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
