// The panel follows the one pin rule, told by the module's face which GUI-side pins the
// module writes: what it refuses is what the page shows as not settable, and a pin a value
// wire feeds is wired on the page whether it lives on the GUI side or the audio side.
#include "engine_fixture.h"
#include "panel/panel_view.h"
#include "pin_rule_patch.h"

namespace pxtest {
namespace {

using pxcli::PinRole;

TEST_F(EngineTest, PanelRolesAndRefusalsFollowThePinRule) {
    const pxcli::Patch patch = this->patch(kWiredPatch);
    const struct {
        const char* module;
        const char* pin;
        PinRole role;
        const char* refusal;  // empty: the page may set it
    } cases[] = {
        {"scale", "INPUT", PinRole::kSet, ""},
        // An audio stream is no control, though a message may name it.
        {"free", "INPUT", PinRole::kShows, "is an audio stream, not a value to set"},
        {"scale", "OUTPUT", PinRole::kShows, "is an audio-side output; the module sets it"},
        {"fed", "INPUT", PinRole::kWired, "is fed by a wire; set it or wire it"},
        {"label", "20", PinRole::kWired, "is fed by a wire; set it or wire it"},
        {"tick", "MS", PinRole::kSet, ""},
        // zk_Tick writes its lamp (pin 0) itself.
        {"tick", "0", PinRole::kShows, "is written by the module itself, not set from outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + "." + c.pin);
        int32_t module = 0;
        while (patch.modules[static_cast<size_t>(module)].name != c.module) {
            ++module;
        }
        const auto& pins = patch.modules[static_cast<size_t>(module)].pins;
        const auto position = static_cast<int32_t>(&pxcli::findPin(pins, c.pin) - pins.data());
        EXPECT_EQ(pxcli::pinRole(patch, module, position), c.role);
        EXPECT_EQ(pxcli::panelSettingRefusal(patch, module, position).value_or(""), c.refusal);
    }
}

}  // namespace
}  // namespace pxtest
