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
#include "patch/patch_wiring.h"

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
    // [before open] Opens every module's audio side, shares the wired buffers, sets the
    // patch's values and starts the inputs the input file feeds; throws CliError. On the
    // thread that is to play it (or the user-interface thread, which binds the audio
    // thread later).
    AudioGraph(const Patch& patch, const AudioGraphSetup& setup, HostExchange& exchange);

    // [any]
    int32_t blockSize() const { return m_setup.block_size; }
    // [lockstep] Where the audio side stands.
    uint64_t position() const { return m_position; }
    // [audio] The block buffers of the files' channels: filled before run, read after it.
    float* inputChannel(int32_t channel);
    const float* outputChannel(int32_t channel) const;

    // [audio] Plays `frames` samples, never past the end of the current block: values from
    // the other side first, then each module in wire order.
    void run(int32_t frames);
    // [audio] The input file ends now: the inputs it fed stop.
    void stopFileInputs();
    // [audio] Writes a value (or a constant into an unwired audio input) from the script.
    void setPin(const PinValue& value);
    // [audio] Counts the calls a module's routines make that the audio thread must not (none
    // to stop).
    void watch(size_t module, pxrt::Tally* tally) {
        roles().check(pxhost::ThreadRole::kAudio, "AudioGraph::watch");
        m_nodes.at(module).audio->watchModule(tally);
    }
    // [audio] Every module's audio side closed; the reports complete.
    void close();

    // [any]
    const Patch& patch() const { return m_patch; }
    // [any] Complete once closed; read on the thread that closed it, or after it joined.
    const RenderReport& report(size_t module) const { return m_reports.at(module); }
    // [lockstep] A bound value pin's member, read on the user-interface thread only while
    // the offline driver's audio thread waits for it (nothing else orders the read after
    // the audio side's write): a live run reads it on the audio thread alone.
    int32_t memberValue(int32_t module, int32_t pin) const;
    // [any] The threads the graph is played and read on.
    pxhost::ThreadRoles& roles() const { return m_exchange.roles(); }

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
