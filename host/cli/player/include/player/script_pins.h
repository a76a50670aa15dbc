// A script's pins resolved before the run, the same way for one module (pxhost run) and a
// patch: the pin's position and typed value kept in the step, and the steps a pin cannot
// take refused with the line, so that carrying a step out only applies it.
#pragma once

#include <string>

#include "player/run_script.h"
#include "plugins/pin_info.h"
#include "plugins/pin_rule.h"
#include "text/cli_error.h"

namespace pxcli {

// [ui] "script line N: MESSAGE".
CliError scriptLineError(const ScriptStep& step, const std::string& message);

// [ui] Resolves a set or preset `step` to `pin` of `module` at `position` among its pins,
// which `feed` feeds, shown as `name` in messages; throws CliError naming the line.
void resolveScriptPin(ScriptStep& step, int32_t module, const PinInfo& pin, int32_t position,
                      PinFeed feed, const std::string& name);

// [ui] A value as the timeline shows it: a text quoted and escaped.
std::string scriptValueText(const PinInfo& pin, const std::string& value);

}  // namespace pxcli
