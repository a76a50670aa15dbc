// --panel and its options, as patch and run take them.
#pragma once

#include "arguments.h"

namespace pxcli {

// Whether --panel is asked for; refuses it where this pxhost has no panel, and --port or
// --open without it.
bool panelRequested(const Arguments& args);

}  // namespace pxcli
