// pxhost tone OUT.wav [--seconds S] [--rate R] [--channels N] [--frequency F]:
// a test signal, one sine per channel.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kToneUsage;
int toneCommand(const std::vector<std::string>& words);

}  // namespace pxcli
