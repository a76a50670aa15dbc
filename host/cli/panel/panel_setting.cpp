#include "panel/panel_setting.h"

#include <string>
#include <vector>

#include "cli_error.h"
#include "engine/patch_script.h"
#include "panel/panel_view.h"

namespace pxcli {
namespace {

// A page's set is one step of no file: the script's line number means nothing there.
const std::string kScriptLinePrefix = "script line 0: ";

std::string withoutLine(const std::string& text) {
    return text.rfind(kScriptLinePrefix, 0) == 0 ? text.substr(kScriptLinePrefix.size()) : text;
}

}  // namespace

ScriptStep resolvePanelSet(const Patch& patch, const PanelSet& set) {
    std::vector<ScriptStep> steps(1);
    steps[0].kind = ScriptStep::Kind::kSet;
    steps[0].pin = set.pin;
    steps[0].value = set.value;
    try {
        resolvePatchScript(steps, patch, true);
    } catch (const CliError& error) {
        throw CliError(withoutLine(error.what()));
    }
    const PinRole role = pinRole(patch, steps[0].module, steps[0].pin_position);
    if (role != PinRole::kSet) {
        throw CliError(set.pin + (role == PinRole::kShows
                                      ? " is shown, not set: the module writes it"
                                      : " is shown, not set: a wire sets it"));
    }
    return steps[0];
}

}  // namespace pxcli
