// pxhost render PLUGIN MODULE IN.wav OUT.wav [--set PIN=VALUE]... [--block N] [--rate R]:
// an audio module over a sound file.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kRenderUsage;
int renderCommand(const std::vector<std::string>& words);

}  // namespace pxcli
