// pxhost list PLUGIN... [--timeout S]: each plug-in's registry.
#pragma once

#include <string>
#include <vector>

namespace pxcli {

int listCommand(const std::vector<std::string>& words);

}  // namespace pxcli
