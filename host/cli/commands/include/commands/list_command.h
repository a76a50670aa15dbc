// pxhost list PLUGIN... [--timeout S]: each plug-in's registry.
#pragma once

#include <string>
#include <vector>

#include "commands/command_usage.h"

namespace pxcli {

extern const CommandUsage kListUsage;
int listCommand(const std::vector<std::string>& words);

}  // namespace pxcli
