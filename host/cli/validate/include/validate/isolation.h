// Runs one check in a child process of its own, which loads the plug-in afresh, so that a
// crash or a hang of the plug-in becomes a result of the check instead of the end of the
// validator.
#pragma once

#include <random>
#include <string>

#include "validate/check.h"

namespace pxcli::validate {

inline constexpr int32_t kNoModule = -1;

struct Isolation {
    bool in_process = false;  // run in this process instead, for debugging
    int timeout_seconds = 0;  // a child still running after this is stopped
};

// What a check examines: a plug-in file and one module of it by registry index
// (kNoModule for the plug-in's own checks).
struct Target {
    std::string path;
    const pxhost::PluginLibrary* loaded = nullptr;  // the library already loaded, in process
    int32_t module = kNoModule;
};

struct CheckRun {
    Result result;
    bool timed_out = false;  // the child was stopped at the time-out: the plug-in hangs there
};

CheckRun runCheck(const Check& check, const Target& target, std::mt19937_64& random, int32_t rounds,
                  const Isolation& isolation);

}  // namespace pxcli::validate
