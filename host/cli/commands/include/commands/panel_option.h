// --panel and its options, as patch and run take them.
#pragma once

#include <cstdint>

#include "commands/arguments.h"

namespace pxcli {

// Whether --panel is asked for; refuses it where this pxhost has no panel, and --port or
// --open without it.
bool panelRequested(const Arguments& args);
// --port: the panel's port on 127.0.0.1, 0 (any free one) when not given.
uint16_t panelPort(const Arguments& args);

}  // namespace pxcli
