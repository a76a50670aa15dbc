// An audio-side value pin's value as the user-interface thread reads it (module and pin
// position in Patch::modules): from the graph where the driver waits in lockstep, from
// what the audio thread published in a live run.
#pragma once

#include <cstdint>
#include <functional>

namespace pxcli {

using AudioValue = std::function<int32_t(int32_t module, int32_t pin)>;

}  // namespace pxcli
