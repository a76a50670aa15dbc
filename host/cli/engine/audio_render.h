// What a module reports while it plays (RenderReport, kept by the engine for each module
// of a patch), and one module run over signals held in memory, block by block, as a host
// plays a file (StreamRender, which pxhost plot draws its curves with): value pins at
// their defaults or as set, inputs running while the signal plays and stopped at its end,
// sleep honoured (outputs hold their last values meanwhile).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "plugins/pin_info.h"
#include "plugins/pin_settings.h"

namespace pxcli {

struct RenderSetup {
    float sample_rate = 0.0f;
    int32_t block_size = 0;
    std::vector<PinSetting> settings;
    // Stream state changes kept per output; the rest are only counted.
    size_t states_kept = SIZE_MAX;
};

// What the module reported while it played, gathered as the stretches go by.
struct RenderReport {
    struct StateChange {
        int32_t state = 0;
        uint32_t sample = 0;
    };
    struct Output {
        std::vector<StateChange> kept;
        size_t more = 0;  // changes beyond those kept
    };
    struct NonFinite {
        uint64_t frame = 0;
        size_t output = 0;
        float value = 0.0f;
    };
    std::vector<Output> outputs;          // one per audio output, in pin order
    std::optional<uint32_t> first_sleep;  // sample clock of the first sleep request
    std::optional<NonFinite> first_non_finite;
    uint64_t non_finite = 0;            // NaN and infinite samples in all
    std::vector<std::string> findings;  // problems the host noticed
};

// The audio inputs and outputs of a module, in pin order.
std::vector<PinInfo> audioPins(const std::vector<PinInfo>& pins, int32_t direction);
// The states each output reported and the first sleep, a line each, after `indent`;
// `who` ("the module ", or nothing) begins the sleep line.
void printStateReport(std::ostream& out, const RenderReport& report,
                      const std::vector<PinInfo>& outputs, const std::string& indent,
                      const std::string& who);

class StreamRender {
public:
    // Opens the module, sets the values and starts the inputs; throws CliError.
    StreamRender(const pxhost::PluginLibrary& plugin, int32_t module_index,
                 const std::vector<PinInfo>& pins, const RenderSetup& setup);

    size_t inputCount() const { return m_in.size(); }
    size_t outputCount() const { return m_out.size(); }
    // Plays `frames` interleaved input frames (one sample per audio input) into as many
    // interleaved output frames. Processing calls cover whole blocks counted from the
    // start; only the last stretch of a signal may end inside a block.
    void process(const float* in, float* out, size_t frames);
    // Stops the inputs at the end of the signal; the report is complete afterwards.
    void finish();
    const RenderReport& report() const { return m_report; }

private:
    void gatherLog();
    void noteNonFinite(const float* out, size_t frames);

    std::vector<PinInfo> m_in;
    std::vector<PinInfo> m_out;
    size_t m_states_kept;
    pxhost::AudioInstance m_audio;
    uint64_t m_position = 0;
    RenderReport m_report;
};

// A whole signal at once: one vector per audio input, all of the same length; the
// outputs, one vector each.
std::vector<std::vector<float>> renderSignals(const pxhost::PluginLibrary& plugin,
                                              int32_t module_index,
                                              const std::vector<PinInfo>& pins,
                                              const RenderSetup& setup,
                                              const std::vector<std::vector<float>>& inputs);

}  // namespace pxcli
