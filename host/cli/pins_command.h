// pxhost pins PLUGIN MODULE [--markdown]: a module's pin table.
#pragma once

#include <string>
#include <vector>

namespace pxcli {

int pinsCommand(const std::vector<std::string>& words);

}  // namespace pxcli
