// The audio sides of a patch's modules, run as the host's audio engine runs them: each
// stretch, every module in wire order; an output's buffer is what the wired inputs read;
// an output's stream state change reaches every input wired to it as EV_PIN_STATUS at
// the same sample clock, a value output's value with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio_instance.h"
#include "engine/audio_render.h"
#include "engine/host_exchange.h"
#include "engine/patch_wiring.h"

namespace pxcli {

struct AudioGraphSetup {
    float sample_rate = 0.0f;
    int32_t block_size = 0;
    // Outputs share their inputs' buffers where nothing else reads those.
    bool in_place = false;
    size_t states_kept = SIZE_MAX;
    // Whether to note the callbacks the timeline shows (a script's run).
    bool notes = false;
};

class AudioGraph {
public:
    // Opens every module's audio side, shares the wired buffers, sets the patch's values
    // and starts the inputs the input file feeds; throws CliError.
    AudioGraph(const Patch& patch, const AudioGraphSetup& setup, HostExchange& exchange);

    int32_t blockSize() const { return m_setup.block_size; }
    uint64_t position() const { return m_position; }
    // The block buffers of the files' channels: filled before run, read after it.
    float* inputChannel(int32_t channel);
    const float* outputChannel(int32_t channel) const;

    // Plays `frames` samples, never past the end of the current block: values from the
    // other side first, then each module in wire order.
    void run(int32_t frames);
    // The input file ends now: the inputs it fed stop.
    void stopFileInputs();
    // Writes a value (or a constant into an unwired audio input) from the script.
    void setPin(const PinValue& value);
    // Counts the calls a module's routines make that the audio thread must not (none to stop).
    void watch(size_t module, pxrt::Tally* tally) { m_nodes.at(module).audio->watchModule(tally); }
    // Every module's audio side closed; the reports complete.
    void close();

    const Patch& patch() const { return m_patch; }
    const RenderReport& report(size_t module) const { return m_reports.at(module); }
    int32_t memberValue(int32_t module, int32_t pin) const;

private:
    struct Node {
        std::unique_ptr<pxhost::AudioInstance> audio;
        std::vector<PinInfo> outputs;  // audio outputs, in pin order
    };
    pxhost::AudioInstance& audio(int32_t module) const {
        return *m_nodes.at(static_cast<size_t>(module)).audio;
    }
    bool inPlaceSafe(const Patch& patch, int32_t module) const;
    void shareBuffers();
    void forward(int32_t module);
    void forwardState(int32_t module, const pxhost::HostCall& call);

    const Patch& m_patch;
    AudioGraphSetup m_setup;
    HostExchange& m_exchange;
    std::vector<Node> m_nodes;
    std::vector<RenderReport> m_reports;
    std::vector<std::vector<float>> m_in_channels;
    std::vector<const float*> m_out_channels;
    std::vector<float> m_silence;
    uint64_t m_position = 0;
    bool m_file_stopped = false;
};

}  // namespace pxcli
