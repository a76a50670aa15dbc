// pxhost run PLUGIN MODULE --script FILE [--rate R] [--block N]: drives a module's audio
// and GUI sides together by a timed script (format in run_script.h) on the host clock,
// and prints the timeline of every pin change the module makes.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kRunUsage;
int runCommand(const std::vector<std::string>& words);

}  // namespace pxcli
