// One module as a patch: the input file's channels wired to its audio inputs and its
// audio outputs to the output file's channels, in pin order (what pxhost render plays),
// or without files, its audio inputs unwired (what pxhost run plays).
#pragma once

#include <vector>

#include "patch/patch_wiring.h"

namespace pxcli {

// [ui] `plugin` must outlive the patch.
Patch oneModulePatch(const pxhost::PluginLibrary& plugin, const pxhost::ModuleInfo& module,
                     std::vector<PinInfo> pins, std::vector<PinSetting> settings);
// [ui] The module alone, without files; `plugin` must outlive the patch.
Patch unwiredModulePatch(const pxhost::PluginLibrary& plugin, const pxhost::ModuleInfo& module,
                         std::vector<PinInfo> pins, std::vector<PinSetting> settings);

}  // namespace pxcli
