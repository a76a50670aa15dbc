// A patch's audio graph as the live client's block processor: a port per in.N and out.N
// channel, the graph played one period at a time, values set at the next period.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "block_processor.h"
#include "engine/audio_graph.h"
#include "engine/host_exchange.h"
#include "io/frame_stream.h"

namespace pxcli {

// State changes kept per output, as render and patch show them; with -v more, but still a
// bounded room, taken before the callback runs.
inline constexpr size_t kLiveStatesShown = 8;
inline constexpr size_t kLiveStatesVerbose = 4096;

class GraphProcessor final : public pxlive::BlockProcessor {
public:
    // The ports' names, one per channel of the patch.
    struct Channels {
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
    };
    // [any] in.N and out.N, as a patch file writes them.
    static Channels patchChannels(const Patch& patch);

    // [ui] `patch` must outlive the processor; `states_kept` is how many state changes each
    // output keeps (their room is taken before the callback runs).
    GraphProcessor(const Patch& patch, size_t states_kept, Channels channels);
    // [any]
    std::vector<std::string> inputNames() const override;
    std::vector<std::string> outputNames() const override;
    // [before open] The calling thread plays the audio side until the first period, which
    // binds its own.
    void prepare(float sample_rate, int32_t period) override;
    // [audio]
    void process(const float* const* inputs, float* const* outputs, int32_t frames) override;
    // [ui] Once the client has stopped: the user-interface thread closes the modules.
    void finish() override;
    // [any]
    std::vector<std::pair<std::string, const pxrt::Tally*>> moduleTallies() const override;

    // [ui] "MODULE.PIN=VALUE" (with `module`, "PIN=VALUE" of that module) as a value for
    // the audio side; throws std::invalid_argument naming what is wrong.
    PinValue parseSetting(const std::string& text,
                          std::optional<int32_t> module = std::nullopt) const;
    // [any] Values to the audio side (taken at the start of each period) and back from it.
    HostExchange& exchange() { return m_exchange; }
    // [before open] `sink` hears each period's output frames, interleaved, on the audio
    // thread (a panel's meter, which neither locks nor allocates).
    void tap(FrameSink* sink) { m_tap = sink; }
    // [any] An audio-side value pin's value as the last period left it (the pin at `pin`
    // in its module's pins); the audio thread publishes these after each period.
    int32_t shownValue(int32_t module, int32_t pin) const;
    // [any] The rate and period the server last gave (0 before the first).
    float sampleRate() const { return m_rate.load(); }
    int32_t period() const { return m_period.load(); }
    // [ui] Every output's state changes and the host's findings, over the whole run.
    const RenderReport& report(size_t module) const { return m_reports.at(module); }

private:
    // An audio-side value pin the user-interface thread may read while the audio thread
    // plays.
    struct Shown {
        int32_t module = 0;
        int32_t pin = 0;
    };
    // [audio] (or in prepare) The values waiting, applied and kept.
    void takeValues();
    // [audio] The graph closed and its reports kept.
    void closeGraph();
    void keepReports();
    // [audio] The audio-side inputs no wire feeds, as the graph holds them, for the next graph.
    void keepInputValues();
    // [audio] The shown values, after each period.
    void publish();

    const Patch& m_patch;
    size_t m_states_kept;
    Channels m_channels;
    HostExchange m_exchange;
    std::unique_ptr<AudioGraph> m_graph;
    bool m_audio_bound = false;  // whether the thread of the periods since prepare is bound
    // The values set so far, by module and pin, given again to a graph made anew.
    std::vector<std::vector<std::optional<int32_t>>> m_set;
    std::unique_ptr<pxrt::Tally[]> m_tallies;  // one per module, never moved
    std::vector<RenderReport> m_reports;       // of the graphs closed so far
    std::vector<Shown> m_shown;                // in module and pin order
    std::vector<size_t> m_shown_from;          // per module, its first entry in m_shown
    std::unique_ptr<std::atomic<int32_t>[]> m_shown_values;  // one per m_shown entry
    FrameSink* m_tap = nullptr;
    std::atomic<float> m_rate{0};
    std::atomic<int32_t> m_period{0};
    std::vector<float> m_interleaved;  // a period of every output, sized in prepare()
};

}  // namespace pxcli
