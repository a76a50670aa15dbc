/*
 * Runs a patch's audio graph one period at a time and carries its settings and reports across
 * rebuilds. A call to prepare() replaces the graph, and process() then copies input in, applies
 * queued values, runs the graph, copies output out and publishes pin values for the main thread.
 * Values arrive through the exchange and are also remembered in m_set, from which the next graph
 * is filled. Closing a graph merges its reports into m_reports, so the totals outlast it. Call
 * prepare() before process(), since the latter uses the graph unchecked.
 */
#include "liveplay/graph_processor.h"

#include <algorithm>
#include <stdexcept>

#include "player/patch_script.h"
#include "px_codes.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

// Numbers start at 0, so the prefix "in." with a count of 2 gives in.0 and in.1; a count of 0
// gives no names.
std::vector<std::string> channelNames(const char* prefix, int32_t count) {
    std::vector<std::string> names;
    for (int32_t k = 0; k < count; ++k) {
        names.push_back(prefix + std::to_string(k));
    }
    return names;
}

}  // namespace

GraphProcessor::Channels GraphProcessor::patchChannels(const Patch& patch) {
    return {channelNames("in.", patch.input_channels), channelNames("out.", patch.output_channels)};
}

GraphProcessor::GraphProcessor(const Patch& patch, size_t states_kept, Channels channels)
    : m_patch(patch),
      m_states_kept(states_kept),
      m_channels(std::move(channels)),
      m_exchange(kLiveExchangeRoom),
      m_tallies(std::make_unique<pxrt::Tally[]>(patch.modules.size())) {
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        m_set.emplace_back(module.pins.size());
        m_reports.emplace_back().outputs.resize(audioPins(module.pins, DR_OUT).size());
        // Taken before this module's pins are added, so it marks where they begin. Modules with 2,
        // 0 and 3 shown pins give 0, 2, 2, and the empty module's range is then 2 to 2.
        m_shown_from.push_back(m_shown.size());
        for (size_t p = 0; p < module.pins.size(); ++p) {
            const PinInfo& pin = module.pins[p];
            if (!pin.isAudio() && !pin.onGuiSide() && pin.datatype != DT_TEXT) {
                m_shown.push_back({static_cast<int32_t>(m), static_cast<int32_t>(p)});
            }
        }
    }
    m_shown_values = std::make_unique<std::atomic<int32_t>[]>(m_shown.size());
}

std::vector<std::string> GraphProcessor::inputNames() const { return m_channels.inputs; }

std::vector<std::string> GraphProcessor::outputNames() const { return m_channels.outputs; }

void GraphProcessor::prepare(float sample_rate, int32_t period) {
    // A new rate or period is a new graph, every module opened for it, as the host does;
    // this thread plays it until the first period comes. It gets the values the old one
    // held, however they were set.
    m_exchange.roles().bindAudio();
    // Makes the next process() call bind the audio role to its own thread, which may differ from
    // this one.
    m_audio_bound = false;
    if (m_graph) {
        // Must come before closeGraph(), which destroys the graph these values are read from.
        keepInputValues();
    }
    closeGraph();
    AudioGraphSetup setup;
    setup.sample_rate = sample_rate;
    setup.block_size = period;
    setup.states_kept = m_states_kept;
    m_graph = std::make_unique<AudioGraph>(m_patch, setup, m_exchange);
    for (size_t m = 0; m < m_set.size(); ++m) {
        for (size_t pin = 0; pin < m_set[m].size(); ++pin) {
            if (m_set[m][pin]) {
                m_graph->setPin(
                    {static_cast<int32_t>(m), static_cast<int32_t>(pin), *m_set[m][pin]});
            }
        }
    }
    // One silent period here delivers the opening's events (the reference host's logs
    // allocate as they first grow, then keep their room), so the audio thread does not. The
    // modules are watched in it already: what a module does in its first processing call
    // it would do on the audio thread had the server's first period come first.
    for (size_t m = 0; m < m_patch.modules.size(); ++m) {
        m_graph->watch(m, &m_tallies[m]);
    }
    // Queued values follow the ones replayed from m_set, so a newer setting of the same pin wins.
    takeValues();
    for (int32_t k = 0; k < m_patch.input_channels; ++k) {
        std::fill_n(m_graph->inputChannel(k), period, 0.0f);
    }
    m_graph->run(period);
    publish();
    m_interleaved.assign(static_cast<size_t>(period) * m_channels.outputs.size(), 0.0f);
    m_rate = sample_rate;
    m_period = period;
}

// Empties the queue before a period runs, so that period already plays with the new values. Each
// is recorded in m_set as well as set on the graph, or the next prepare() would lose it.
void GraphProcessor::takeValues() {
    for (PinValue value; m_exchange.takeForAudio(value);) {
        m_set[static_cast<size_t>(value.module)][static_cast<size_t>(value.pin)] = value.bits;
        m_graph->setPin(value);
    }
}

void GraphProcessor::process(const float* const* inputs, float* const* outputs, int32_t frames) {
    if (!m_audio_bound) {
        m_exchange.roles().bindAudio();
        m_audio_bound = true;
    }
    for (int32_t k = 0; k < m_patch.input_channels; ++k) {
        std::copy_n(inputs[k], frames, m_graph->inputChannel(k));
    }
    takeValues();
    m_graph->run(frames);
    for (int32_t k = 0; k < m_patch.output_channels; ++k) {
        std::copy_n(m_graph->outputChannel(k), frames, outputs[k]);
    }
    publish();
    const auto channels = static_cast<size_t>(m_patch.output_channels);
    const auto count = static_cast<size_t>(frames);
    // A period longer than the prepared one skips the tap, because growing the buffer here would
    // allocate on the audio thread.
    if (m_tap != nullptr && count * channels <= m_interleaved.size()) {
        for (size_t k = 0; k < channels; ++k) {
            for (size_t f = 0; f < count; ++f) {
                // Frame by frame, channels side by side: with 2 channels, frame 3 of channel 1
                // lands at 3 x 2 + 1 = 7.
                m_interleaved[f * channels + k] = outputs[k][f];
            }
        }
        m_tap->write(m_interleaved.data(), count);
    }
}

// Overwrites what m_set held with the graph's present value, which may have been changed by
// something other than takeValues(). Outputs and wired inputs are left out, as the new graph
// computes or feeds those itself.
void GraphProcessor::keepInputValues() {
    for (const Shown& shown : m_shown) {
        const PinInfo& pin = m_patch.modules[static_cast<size_t>(shown.module)].pinAt(shown.pin);
        if (pin.direction == DR_IN && m_patch.feed({shown.module, shown.pin}) == PinFeed::kNone) {
            m_set[static_cast<size_t>(shown.module)][static_cast<size_t>(shown.pin)] =
                m_graph->memberValue(shown.module, shown.pin);
        }
    }
}

void GraphProcessor::publish() {
    for (size_t k = 0; k < m_shown.size(); ++k) {
        // Relaxed order suffices because each value stands alone; a reader may see some pins from
        // this period and others from the one before.
        m_shown_values[k].store(m_graph->memberValue(m_shown[k].module, m_shown[k].pin),
                                std::memory_order_relaxed);
    }
}

// Searches only the module's own stretch of m_shown. An unknown module throws std::out_of_range,
// while a pin that is not shown gives 0, which looks the same as a real 0.
int32_t GraphProcessor::shownValue(int32_t module, int32_t pin) const {
    const size_t from = m_shown_from.at(static_cast<size_t>(module));
    const size_t to = static_cast<size_t>(module) + 1 < m_shown_from.size()
                          ? m_shown_from[static_cast<size_t>(module) + 1]
                          : m_shown.size();
    for (size_t k = from; k < to; ++k) {
        if (m_shown[k].pin == pin) {
            return m_shown_values[k].load(std::memory_order_relaxed);
        }
    }
    return 0;
}

PinValue GraphProcessor::parseSetting(const std::string& text,
                                      std::optional<int32_t> module) const {
    // The first equals sign splits the text, so any later one belongs to the value.
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
        throw std::invalid_argument("\"" + text + "\" is not " + (module ? "" : "MODULE.") +
                                    "PIN=VALUE");
    }
    try {
        const std::string pin = text.substr(0, equals);
        const std::string bits = text.substr(equals + 1);
        return module ? resolveLiveSetting(m_patch, *module, pin, bits)
                      : resolveLiveSetting(m_patch, pin, bits);
    } catch (const CliError& error) {
        throw std::invalid_argument(error.what());
    }
}

void GraphProcessor::keepReports() {
    for (size_t m = 0; m < m_reports.size(); ++m) {
        const RenderReport& done = m_graph->report(m);
        RenderReport& all = m_reports[m];
        for (size_t k = 0; k < all.outputs.size(); ++k) {
            const RenderReport::Output& from = done.outputs[k];
            RenderReport::Output& to = all.outputs[k];
            for (const RenderReport::StateChange& change : from.kept) {
                // The limit holds over the whole run, not per graph. With a limit of 8, 6 already
                // kept and 5 arriving, 2 are kept and 3 only counted in `more`.
                if (to.kept.size() < m_states_kept) {
                    to.kept.push_back(change);
                } else {
                    ++to.more;
                }
            }
            to.more += from.more;
        }
        // The first graph that reports a sleep settles this; later ones do not replace it.
        if (!all.first_sleep) {
            all.first_sleep = done.first_sleep;
        }
        all.findings.insert(all.findings.end(), done.findings.begin(), done.findings.end());
    }
}

void GraphProcessor::finish() {
    m_exchange.roles().check(pxhost::ThreadRole::kUi, "GraphProcessor::finish");
    m_exchange.roles().unbindAudio();
    closeGraph();
}

// Does nothing without a graph, so no report is merged twice. Watching stops first, which keeps
// the closing out of the tallies. Reports are gathered after close(), to include what closing
// adds, and before reset(), which destroys them.
void GraphProcessor::closeGraph() {
    if (!m_graph) {
        return;
    }
    for (size_t m = 0; m < m_patch.modules.size(); ++m) {
        m_graph->watch(m, nullptr);
    }
    m_graph->close();
    keepReports();
    m_graph.reset();
}

// The pointers lead into m_tallies, so they stay valid across prepare() calls but not beyond the
// processor's life.
std::vector<std::pair<std::string, const pxrt::Tally*>> GraphProcessor::moduleTallies() const {
    std::vector<std::pair<std::string, const pxrt::Tally*>> tallies;
    for (size_t m = 0; m < m_patch.modules.size(); ++m) {
        tallies.emplace_back(m_patch.modules[m].name, &m_tallies[m]);
    }
    return tallies;
}

}  // namespace pxcli
