// One fuzzer input played through the reference host against one plug-in: audio and GUI
// sides made, driven and closed as the input decides.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "session_trace.h"

namespace pxfuzz {

// Plays `input` and answers every promise the plug-in broke; every module made is closed
// before it returns, so whatever is still allocated afterwards has leaked.
// With a trace, also records what the plug-in showed, one digest per action.
std::vector<std::string> playSession(const pxhost::PluginLibrary& plugin,
                                     std::span<const uint8_t> input, SessionTrace* trace = nullptr);

}  // namespace pxfuzz
