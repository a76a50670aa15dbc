// pxhost play PLUGIN MODULE [IN]: an audio module played live through a JACK server.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kPlayUsage;
int playCommand(const std::vector<std::string>& words);

}  // namespace pxcli
