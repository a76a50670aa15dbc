// Runs one check in a child process, so that a crash or a hang of the plug-in becomes a
// result of the check instead of the end of the validator.
#pragma once

#include "check.h"

namespace pxcli::validate {

struct Isolation {
    bool in_process = false;  // run in this process instead, for debugging
    int timeout_seconds = 0;  // a child still running after this is stopped
};

Result runCheck(const Check& check, Context& context, const Isolation& isolation);

}  // namespace pxcli::validate
