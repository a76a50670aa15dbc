// What a page asks to set, checked as a script's set is, for the offline and the live
// panel alike: the pin resolved, its value read, and refused where the page offers no
// control (the module writes the pin, or a wire sets it).
#pragma once

#include "panel/panel_message.h"
#include "patch/patch_wiring.h"
#include "player/run_script.h"

namespace pxcli {

// [ui] Throws CliError with the text the page shows beside the pin.
ScriptStep resolvePanelSet(const Patch& patch, const PanelSet& set);

}  // namespace pxcli
