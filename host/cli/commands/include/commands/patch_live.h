// pxhost patch PATCH --live [IN]: the patch's audio graph played through a JACK server.
#pragma once

#include "commands/arguments.h"

namespace pxcli {

int patchLive(const Arguments& args);

}  // namespace pxcli
