// What a page asks to set, checked as a script's set is, for the offline and the live
// panel alike: the pin resolved, its value read, and refused where the page offers no
// control (the module writes the pin, or a wire sets it).
#pragma once

#include <functional>

#include "panel/panel_message.h"
#include "panel/panel_server.h"
#include "patch/patch_wiring.h"
#include "player/run_script.h"

namespace pxcli {

// [ui] Throws CliError with the text the page shows beside the pin.
ScriptStep resolvePanelSet(const Patch& patch, const PanelSet& set);

// [ui] Answers what the pages sent since the last call: a set resolved and given to `apply`,
// an error (of the message, the set or `apply`, which throws CliError) sent back to its page
// beside the pin; true when a page asked to stop.
bool takePanelMessages(PanelServer& server, const Patch& patch,
                       const std::function<void(const ScriptStep&)>& apply);

}  // namespace pxcli
