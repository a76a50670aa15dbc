// A script is resolved before anything plays: each step a pin cannot take is refused
// with its line, and a step that resolves keeps its pin and typed value.
#include "player/script_pins.h"

#include <bit>

#include "engine_fixture.h"

namespace pxtest {
namespace {

TEST_F(EngineTest, ScriptStepsResolveOrAreRefusedWithTheirLine) {
    const pxcli::Patch patch = this->patch(R"toml(
[modules.scale]
plugin = "utilkit"
module = "zk_DSPFloatScaler"
)toml");
    const struct {
        const char* step;
        const char* message;  // empty: resolves
    } cases[] = {
        {"set scale.MULTIPLY 0.5", ""},
        {"preset scale.INPUT 1",
         "script line 2: scale pin 0 \"INPUT\" is not kept by the GUI side"},
        {"set scale.OUTPUT 1",
         "script line 2: scale pin 3 \"OUTPUT\" is an audio-side output; the module sets it"},
        {"set scale.ADD loud", "script line 2: \"loud\" is not a value for pin 2 \"ADD\""},
        {"set scale.GAIN 1", "script line 2: "},
        {"set other.ADD 1", "script line 2: no module \"other\" in the patch"},
    };
    for (const auto& c : cases) {
        std::istringstream text(std::string("at 10\n") + c.step + "\n");
        std::vector<pxcli::ScriptStep> steps = pxcli::parseScript(text);
        if (*c.message == '\0') {
            pxcli::resolvePatchScript(steps, patch, true);
            EXPECT_EQ(steps[1].pin_position, 1) << c.step;
            EXPECT_EQ(steps[1].bits, std::bit_cast<int32_t>(0.5f)) << c.step;
            continue;
        }
        try {
            pxcli::resolvePatchScript(steps, patch, true);
            ADD_FAILURE() << c.step << " resolved";
        } catch (const pxcli::CliError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u)
                << c.step << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace pxtest
