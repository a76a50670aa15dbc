// A long run's GUI sides: what their logs hold is carried, printed and dropped at every
// step, so the host keeps no more of it an hour in than a second in.
#include <fstream>
#include <sstream>

#include "engine/audio_driver.h"
#include "engine_fixture.h"

namespace pxtest {
namespace {

TEST_F(EngineTest, GuiLogsAreDrainedAtEveryStep) {
    std::ifstream file(std::string(PX_EXAMPLES_DIR) + "/patches/panel.toml");
    std::ostringstream toml;
    toml << file.rdbuf();
    const pxcli::Patch patch = this->patch(toml.str());
    std::istringstream text("init\nset tick.MS 20\nset tick.3 ON\nidle 5000 every 10\n");
    std::vector<pxcli::ScriptStep> steps = pxcli::parseScript(text);
    pxcli::resolvePatchScript(steps, patch, true);

    pxcli::PatchPlay play;
    play.setup.sample_rate = static_cast<float>(kRate);
    play.setup.block_size = 512;
    play.setup.notes = true;
    pxcli::HostExchange exchange;
    pxcli::AudioGraph graph(patch, play.setup, exchange);
    pxcli::PanelGraph panel(patch, exchange);
    pxcli::PatchStream stream(graph, nullptr, nullptr, std::nullopt);
    const auto driver = pxcli::AudioDriver::make(stream, graph, false);
    std::ostringstream timeline;
    pxcli::PatchScript script(
        timeline, patch, play, panel,
        [&graph](int32_t module, int32_t pin) { return graph.memberValue(module, pin); }, *driver,
        exchange);
    for (const pxcli::ScriptStep& step : steps) {
        script.execute(step);
        for (size_t m = 0; m < patch.modules.size(); ++m) {
            if (const pxhost::GuiInstance* gui = panel.gui(static_cast<int32_t>(m))) {
                EXPECT_TRUE(gui->log().empty()) << patch.modules[m].name;
            }
        }
    }
    // The tick went on ticking, and each tick was printed.
    EXPECT_NE(timeline.str().find("tick pin"), std::string::npos);
    driver->finish();
}

}  // namespace
}  // namespace pxtest
