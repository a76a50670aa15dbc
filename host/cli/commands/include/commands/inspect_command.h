// pxhost inspect FILE.wav [--frames N] [--against REF.wav]: a sound file's first samples
// and peaks, and its largest difference from a reference file.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kInspectUsage;
int inspectCommand(const std::vector<std::string>& words);

}  // namespace pxcli
