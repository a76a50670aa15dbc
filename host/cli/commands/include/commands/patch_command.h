// pxhost patch: several modules wired as a host wires them, played over a sound file or
// driven by a script.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kPatchUsage;
int patchCommand(const std::vector<std::string>& words);

}  // namespace pxcli
