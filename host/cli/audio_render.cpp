/*
 * Plays whole input signals through one module and collects its outputs, callback log and
 * findings. audioPins() picks the pins, and its order ties signal k to pin k on both sides.
 * renderSignals() opens the module, applies the settings, starts the inputs, then copies each
 * block in, runs it and copies the result out. The inputs are stopped at the end and the log is
 * read last.
 */
#include "audio_render.h"

#include <algorithm>

#include "cli_error.h"
#include "px_codes.h"

namespace pxcli {

std::vector<PinInfo> audioPins(const std::vector<PinInfo>& pins, int32_t direction) {
    std::vector<PinInfo> found;
    std::copy_if(pins.begin(), pins.end(), std::back_inserter(found),
                 [direction](const PinInfo& p) {
                     return p.isAudio() && !p.guiOnly() && p.direction == direction;
                 });
    return found;
}

Rendered renderSignals(const pxhost::PluginLibrary& plugin, int32_t module_index,
                       const std::vector<PinInfo>& pins, const RenderSetup& setup,
                       const std::vector<std::vector<float>>& inputs) {
    const std::vector<PinInfo> in_pins = audioPins(pins, DR_IN);
    const std::vector<PinInfo> out_pins = audioPins(pins, DR_OUT);
    pxhost::AudioConfig config;
    config.sample_rate = setup.sample_rate;
    config.block_size = setup.block_size;
    pxhost::AudioInstance audio(plugin, module_index, config);
    if (!audio.valid()) {
        throw CliError("module " + std::to_string(module_index) + " offers no audio side");
    }
    audio.open();
    for (const PinSetting& setting : setup.settings) {
        audio.setValueInt(setting.pin.audio_pin, setting.bits);
    }
    for (const PinInfo& pin : in_pins) {
        audio.setInputState(pin.audio_pin, ST_RUN);
    }
    // With no inputs the length is 0, so no block plays and each output signal is empty.
    const size_t length = inputs.empty() ? 0 : inputs.front().size();
    Rendered rendered;
    rendered.outputs.assign(out_pins.size(), std::vector<float>(length));
    const auto block = static_cast<size_t>(setup.block_size);
    for (size_t start = 0; start < length; start += block) {
        // The last block may be shorter: 1000 frames in blocks of 256 run as 256, 256, 256 and
        // 232. The block size must be above 0, or start would never advance.
        const size_t count = std::min(block, length - start);
        for (size_t k = 0; k < in_pins.size(); ++k) {
            std::copy_n(inputs[k].begin() + static_cast<std::ptrdiff_t>(start), count,
                        audio.buffer(in_pins[k].audio_pin));
        }
        audio.run(static_cast<int32_t>(count));
        for (size_t k = 0; k < out_pins.size(); ++k) {
            const float* buffer = audio.buffer(out_pins[k].audio_pin);
            std::copy_n(buffer, count,
                        rendered.outputs[k].begin() + static_cast<std::ptrdiff_t>(start));
        }
    }
    for (const PinInfo& pin : in_pins) {
        audio.setInputState(pin.audio_pin, ST_STOP);
    }
    // A run of no frames after the inputs are stopped; the log is read after it, so that callbacks
    // made here are included.
    audio.run(0);
    rendered.log = audio.log();
    rendered.findings = audio.findings();
    return rendered;
}

}  // namespace pxcli
