// One module as a patch: the input file's channels wired to its audio inputs and its
// audio outputs to the output file's channels, in pin order. What pxhost render plays.
#pragma once

#include <vector>

#include "engine/patch_wiring.h"

namespace pxcli {

// `plugin` must outlive the patch.
Patch oneModulePatch(const pxhost::PluginLibrary& plugin, const pxhost::ModuleInfo& module,
                     std::vector<PinInfo> pins, std::vector<PinSetting> settings);

}  // namespace pxcli
