// pxhost validate [--seed N] [--strict] [--quick] [--in-process] [--skip CHECK]...
// [--timeout S] [--list-checks] PLUGIN...: every check of every module of each plug-in.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kValidateUsage;
int validateCommand(const std::vector<std::string>& words);

}  // namespace pxcli
