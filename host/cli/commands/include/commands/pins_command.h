// pxhost pins PLUGIN MODULE [--markdown]: a module's pin table.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kPinsUsage;
int pinsCommand(const std::vector<std::string>& words);

}  // namespace pxcli
