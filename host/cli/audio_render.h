// Runs an audio module over whole signals, block by block, as a host plays a file:
// value pins at their defaults or as set, inputs running while the signal plays and
// stopped at its end, sleep honoured (outputs hold their last values meanwhile).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "pin_info.h"
#include "pin_settings.h"

namespace pxcli {

struct RenderSetup {
    float sample_rate = 0.0f;
    int32_t block_size = 0;
    std::vector<PinSetting> settings;
};

struct Rendered {
    std::vector<std::vector<float>> outputs;  // one signal per audio output, in pin order
    std::vector<pxhost::HostCall> log;        // every host callback the module made
    std::vector<std::string> findings;        // problems the host noticed
};

// The audio inputs and outputs of a module, in pin order.
std::vector<PinInfo> audioPins(const std::vector<PinInfo>& pins, int32_t direction);

// `inputs` holds one signal per audio input, all of the same length.
Rendered renderSignals(const pxhost::PluginLibrary& plugin, int32_t module_index,
                       const std::vector<PinInfo>& pins, const RenderSetup& setup,
                       const std::vector<std::vector<float>>& inputs);

}  // namespace pxcli
