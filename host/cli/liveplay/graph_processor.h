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
    // in.N and out.N, as a patch file writes them.
    static Channels patchChannels(const Patch& patch);

    // `patch` must outlive the processor; `states_kept` is how many state changes each
    // output keeps (their room is taken before the callback runs).
    GraphProcessor(const Patch& patch, size_t states_kept, Channels channels);
    std::vector<std::string> inputNames() const override;
    std::vector<std::string> outputNames() const override;
    void prepare(float sample_rate, int32_t period) override;
    void process(const float* const* inputs, float* const* outputs, int32_t frames) override;
    void apply(const pxlive::ValueCommand& command) override;
    void finish() override;
    std::vector<std::pair<std::string, const pxrt::Tally*>> moduleTallies() const override;

    // "MODULE.PIN=VALUE" (with `module`, "PIN=VALUE" of that module) as a command; throws
    // std::invalid_argument naming what is wrong.
    pxlive::ValueCommand parseSetting(const std::string& text,
                                      std::optional<int32_t> module = std::nullopt) const;
    // [main] Before the run: `sink` hears each period's output frames, interleaved, on
    // the audio thread (a panel's meter, which neither locks nor allocates).
    void tap(FrameSink* sink) { m_tap = sink; }
    // [main] An audio-side value pin's value as the last period left it (the pin at
    // `pin` in its module's pins); the audio thread publishes these after each period.
    int32_t shownValue(int32_t module, int32_t pin) const;
    // [main] The rate and period the server last gave (0 before the first).
    float sampleRate() const { return m_rate.load(); }
    int32_t period() const { return m_period.load(); }
    // [main] The channel the GUI sides share with the audio side.
    HostExchange& exchange() { return m_exchange; }

    // Every output's state changes and the host's findings, over the whole run.
    const RenderReport& report(size_t module) const { return m_reports.at(module); }

private:
    // An audio-side value pin the main thread may read while the audio thread plays.
    struct Shown {
        int32_t module = 0;
        int32_t pin = 0;
    };
    void keepReports();
    // The audio-side inputs no wire feeds, as the graph holds them, for the next graph.
    void keepInputValues();
    bool fedByWire(int32_t module, int32_t pin) const;
    void publish();

    const Patch& m_patch;
    size_t m_states_kept;
    Channels m_channels;
    HostExchange m_exchange;
    std::unique_ptr<AudioGraph> m_graph;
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
