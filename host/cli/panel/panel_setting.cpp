/*
 * Turns what pages send into script steps. takePanelMessages empties the server's inbox, parses
 * each text and passes each resolved set to the caller's apply; a failure is answered to the page
 * that sent it, and the run goes on.
 */
#include "panel/panel_setting.h"

#include <string>
#include <variant>
#include <vector>

#include "panel/panel_view.h"
#include "player/patch_script.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

// A page's set is one step of no file: the script's line number means nothing there.
const std::string kScriptLinePrefix = "script line 0: ";

std::string withoutLine(const std::string& text) {
    return text.rfind(kScriptLinePrefix, 0) == 0 ? text.substr(kScriptLinePrefix.size()) : text;
}

}  // namespace

ScriptStep resolvePanelSet(const Patch& patch, const PanelSet& set) {
    // The resolver works on a list and fills in the step's module and pin position, which the
    // refusal check below needs.
    std::vector<ScriptStep> steps(1);
    steps[0].kind = ScriptStep::Kind::kSet;
    steps[0].pin = set.pin;
    steps[0].value = set.value;
    try {
        resolvePatchScript(steps, patch, true);
    } catch (const CliError& error) {
        throw CliError(withoutLine(error.what()));
    }
    // The page offers no control for these; a message that sets one anyway is refused.
    if (const auto refusal = panelSettingRefusal(patch, steps[0].module, steps[0].pin_position)) {
        throw CliError(set.pin + " " + *refusal);
    }
    return steps[0];
}

bool takePanelMessages(PanelServer& server, const Patch& patch,
                       const std::function<void(const ScriptStep&)>& apply) {
    bool stop = false;
    for (const PanelInbound& inbound : server.take()) {
        const PanelMessage message = parsePanelMessage(inbound.text);
        if (const auto* error = std::get_if<PanelError>(&message)) {
            server.send(inbound.client, panelErrorJson(error->text));
        } else if (std::holds_alternative<PanelStop>(message)) {
            // No break here: sets that came in the same batch after the stop are still applied.
            stop = true;
        } else {
            const auto& set = std::get<PanelSet>(message);
            try {
                apply(resolvePanelSet(patch, set));
            } catch (const CliError& error) {
                // Catches errors from resolving and from apply alike, and names the pin they
                // concern.
                server.send(inbound.client, panelErrorJson(error.what(), set.pin));
            }
        }
    }
    return stop;
}

}  // namespace pxcli
