// The GUI side calls back on the user-interface thread only: the reference host names a
// callback made from any other thread, as it does for the audio side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_instance.h"
#include "gui_probe_protocol.h"
#include "loaded_plugin.h"
#include "px_codes.h"

namespace {

// The probe's own report codes are findings of their own (codes the host does not know):
// only those about threads count here.
std::vector<std::string> threadFindings(const pxhost::GuiInstance& gui) {
    std::vector<std::string> found;
    for (const std::string& finding : gui.findings()) {
        if (finding.find("thread") != std::string::npos) {
            found.push_back(finding);
        }
    }
    return found;
}

TEST(GuiThread, ACallbackFromAnotherThreadIsAFindingAndOneOnTheUiThreadIsNot) {
    pxhost::GuiInstance gui(pxtest::fixture("gui_probe"), gui_probe::kRowBaseIdle);
    ASSERT_TRUE(gui.valid());
    gui.initialise(false);
    gui.request(GUI_MODULE_MSG, 0, gui_probe::kGetCapture);
    EXPECT_EQ(threadFindings(gui), std::vector<std::string>{});
    gui.request(GUI_MODULE_MSG, 0, gui_probe::kCallFromThread);
    EXPECT_EQ(
        threadFindings(gui),
        std::vector<std::string>{"GUI callback " + std::to_string(gui_probe::kReportFromThread) +
                                 " made on another thread than the user-interface thread"});
}

}  // namespace
