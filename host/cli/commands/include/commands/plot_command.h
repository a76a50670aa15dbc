// pxhost plot PLUGIN MODULE OUT.svg|OUT.png [--set PIN=VALUE]... [--from X] [--to X]
// [--points N] [--scale K] [--add-input]: a one-in, one-out audio module's output
// against a swept input, drawn by gnuplot.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kPlotUsage;
int plotCommand(const std::vector<std::string>& words);

}  // namespace pxcli
