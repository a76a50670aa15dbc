/*
 * Holds one audio instance per module of a patch and plays them in the patch's order. Sound passes
 * between modules without copying, since wired pins share buffers; states and values are picked
 * out of each module's callback log after it ran and set on the pins they are wired to. Each run
 * first takes the pin values waiting in the exchange, then runs and forwards module by module. The
 * constructor opens, wires and sets the modules, and close() gathers the findings for the reports
 * before it closes them.
 */
#include "engine/audio_graph.h"

#include <algorithm>
#include <bit>

#include "engine/wire_value.h"
#include "px_codes.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

pxhost::AudioConfig configFor(const AudioGraphSetup& setup, bool in_place) {
    pxhost::AudioConfig config;
    config.sample_rate = setup.sample_rate;
    config.block_size = setup.block_size;
    config.in_place = in_place;
    // What render, run and patch report of writes outside the stretch.
    config.check_stretch_edges = true;
    return config;
}

// The callbacks passed on as notes; a status change is also forwarded along the wires, whether or
// not notes are wanted.
bool isNoted(int32_t code) {
    return code == HOST_SET_PIN_STATUS || code == HOST_SLEEP || code == HOST_MIDI_OUT;
}

}  // namespace

AudioGraph::AudioGraph(const Patch& patch, const AudioGraphSetup& setup, HostExchange& exchange)
    : m_patch(patch), m_setup(setup), m_exchange(exchange) {
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        // The setup only permits working in place; each module must also qualify by its wiring.
        const bool in_place = setup.in_place && inPlaceSafe(patch, static_cast<int32_t>(m));
        Node node;
        node.audio = std::make_unique<pxhost::AudioInstance>(*module.plugin, module.info.index,
                                                             configFor(setup, in_place));
        if (!node.audio->valid()) {
            throw CliError(module.name + ": " + module.info.name + " offers no audio side");
        }
        node.audio->open();
        node.outputs = audioPins(module.pins, DR_OUT);
        // m_reports and m_nodes grow together, and the outputs of a report follow node.outputs, so
        // the same indexes serve both in forward().
        m_reports.emplace_back().outputs.resize(node.outputs.size());
        // The room for the states kept is taken here, so that a live callback does not.
        if (setup.states_kept != SIZE_MAX) {
            // SIZE_MAX stands for no limit and cannot be reserved; those lists grow as states
            // arrive.
            for (RenderReport::Output& output : m_reports.back().outputs) {
                output.kept.reserve(setup.states_kept);
            }
        }
        m_nodes.push_back(std::move(node));
    }
    const auto block = static_cast<size_t>(setup.block_size);
    // One block per channel, so a single run can be fed at most block_size frames. The sizes must
    // not change after shareBuffers() has handed out the pointers.
    m_in_channels.assign(static_cast<size_t>(patch.input_channels), std::vector<float>(block));
    m_silence.assign(block, 0.0f);
    shareBuffers();
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        // The settings follow the opening and the sharing of buffers, and come before the first
        // run.
        for (const PinSetting& setting : patch.modules[m].settings) {
            m_nodes[m].audio->setValueInt(setting.pin.audio_pin, setting.bits);
        }
    }
    // A file has no module behind it to announce that sound is arriving, so the graph sets these
    // inputs running itself. Inputs wired to another module get their state from that module
    // through forwardState().
    for (const PatchWire& wire : patch.audio) {
        if (wire.from.module == kFileChannel && wire.to.module != kFileChannel) {
            audio(wire.to.module)
                .setInputState(
                    patch.modules[static_cast<size_t>(wire.to.module)].pinAt(wire.to.pin).audio_pin,
                    ST_RUN);
        }
    }
    // What the modules said while opening goes on at once, so the timeline shows it first.
    for (size_t m = 0; m < m_nodes.size(); ++m) {
        forward(static_cast<int32_t>(m));
    }
}

// In place, output k writes over input k's buffer: only safe when that buffer is read
// by this module alone, so every audio input must have a wire whose source feeds
// nothing else.
bool AudioGraph::inPlaceSafe(const Patch& patch, int32_t module) const {
    const PatchModule& target = patch.modules[static_cast<size_t>(module)];
    // A module without audio inputs passes the loop and qualifies.
    for (const PinInfo& pin : audioPins(target.pins, DR_IN)) {
        const auto feeding =
            std::find_if(patch.audio.begin(), patch.audio.end(), [&](const PatchWire& w) {
                return w.to.module == module && target.pinAt(w.to.pin).index == pin.index;
            });
        if (feeding == patch.audio.end()) {
            return false;
        }
        const auto readers =
            std::count_if(patch.audio.begin(), patch.audio.end(), [&](const PatchWire& w) {
                return w.from.module == feeding->from.module && w.from.pin == feeding->from.pin;
            });
        // Wires to an output channel count as readers too. If output 0 of A feeds both B and the
        // file, there are two readers, and B working in place would change what the file gets.
        if (readers != 1) {
            return false;
        }
    }
    return true;
}

// Wires are shared buffers, set up in wire order so that a source's buffer is final
// (in place, it may itself be its own source's) before the inputs it feeds take it.
void AudioGraph::shareBuffers() {
    const auto source = [this](const PatchEnd& from) -> float* {
        if (from.module == kFileChannel) {
            return m_in_channels[static_cast<size_t>(from.pin)].data();
        }
        const PinInfo& pin = m_patch.modules[static_cast<size_t>(from.module)].pinAt(from.pin);
        return audio(from.module).buffer(pin.audio_pin);
    };
    // Goes by receiving module, so all inputs of module 1 have their final buffers before module 2
    // asks for an output of module 1.
    for (size_t m = 0; m < m_nodes.size(); ++m) {
        for (const PatchWire& wire : m_patch.audio) {
            if (wire.to.module == static_cast<int32_t>(m)) {
                const PinInfo& pin = m_patch.modules[m].pinAt(wire.to.pin);
                m_nodes[m].audio->shareBuffer(pin.audio_pin, source(wire.from));
            }
        }
    }
    // Channels start at the silent block, so an output channel without a wire reads zeros. With
    // two wires to one channel the later one would replace the earlier; nothing is mixed here.
    m_out_channels.assign(static_cast<size_t>(m_patch.output_channels), m_silence.data());
    for (const PatchWire& wire : m_patch.audio) {
        if (wire.to.module == kFileChannel) {
            m_out_channels[static_cast<size_t>(wire.to.pin)] = source(wire.from);
        }
    }
}

float* AudioGraph::inputChannel(int32_t channel) {
    roles().check(pxhost::ThreadRole::kAudio, "AudioGraph::inputChannel");
    return m_in_channels.at(static_cast<size_t>(channel)).data();
}

const float* AudioGraph::outputChannel(int32_t channel) const {
    roles().check(pxhost::ThreadRole::kAudio, "AudioGraph::outputChannel");
    return m_out_channels.at(static_cast<size_t>(channel));
}

void AudioGraph::run(int32_t frames) {
    roles().check(pxhost::ThreadRole::kAudio, "AudioGraph::run");
    // Emptied before any module runs, so the values hold for the whole stretch.
    for (PinValue value; m_exchange.takeForAudio(value);) {
        setPin(value);
    }
    for (size_t m = 0; m < m_nodes.size(); ++m) {
        m_nodes[m].audio->run(frames);
        // Forwarding right after each module lets a later one see the state before its own turn in
        // the same run. A wire back to an earlier module takes effect in the next run.
        forward(static_cast<int32_t>(m));
    }
    m_position += static_cast<uint64_t>(frames);
}

void AudioGraph::stopFileInputs() {
    roles().check(pxhost::ThreadRole::kAudio, "AudioGraph::stopFileInputs");
    // Only the first call counts, so the stop is not announced twice.
    if (m_file_stopped) {
        return;
    }
    m_file_stopped = true;
    for (const PatchWire& wire : m_patch.audio) {
        if (wire.from.module == kFileChannel && wire.to.module != kFileChannel) {
            const PinInfo& pin =
                m_patch.modules[static_cast<size_t>(wire.to.module)].pinAt(wire.to.pin);
            audio(wire.to.module).setInputState(pin.audio_pin, ST_STOP);
        }
    }
    // Zero frames let the modules react to the stop, and their answers be forwarded, without
    // advancing the position.
    run(0);
}

void AudioGraph::setPin(const PinValue& value) {
    roles().check(pxhost::ThreadRole::kAudio, "AudioGraph::setPin");
    const PinInfo& pin = m_patch.modules[static_cast<size_t>(value.module)].pinAt(value.pin);
    pxhost::AudioInstance& target = audio(value.module);
    // A value on an audio pin is a steady signal: the bits of 0.5 fill the whole block with 0.5.
    // An unwired input keeps a module from working in place, so none of its outputs is written
    // over this buffer.
    if (pin.isAudio()) {
        std::fill_n(target.buffer(pin.audio_pin), target.blockSize(),
                    std::bit_cast<float>(value.bits));
    }
    target.setValueInt(pin.audio_pin, value.bits);
}

// The host logs every callback; what the report and the wires need is taken and the
// log emptied, so its size stays bounded however long the run.
void AudioGraph::forward(int32_t module) {
    Node& node = m_nodes[static_cast<size_t>(module)];
    RenderReport& report = m_reports[static_cast<size_t>(module)];
    for (const pxhost::HostCall& call : node.audio->log()) {
        // Only the first sleep is kept, with the clock it happened at.
        if (call.code == HOST_SLEEP && !report.first_sleep) {
            report.first_sleep = call.clock;
        }
        if (m_setup.notes && isNoted(call.code)) {
            m_exchange.note({module, call});  // refused when full: counted for the report
        }
        if (call.code != HOST_SET_PIN_STATUS) {
            continue;
        }
        for (size_t k = 0; k < node.outputs.size(); ++k) {
            if (call.index != node.outputs[k].audio_pin) {
                continue;
            }
            RenderReport::Output& output = report.outputs[k];
            // With room for 2 states and 5 reported, 2 are kept and more becomes 3. The limit
            // keeps the list within the room reserved at the start.
            if (output.kept.size() < m_setup.states_kept) {
                output.kept.push_back({call.value, static_cast<uint32_t>(call.ptr)});
            } else {
                ++output.more;
            }
        }
        // Outside the loop over the outputs, so status changes of pins that are not audio outputs
        // go along their wires too.
        forwardState(module, call);
    }
    node.audio->clearLog();
}

void AudioGraph::forwardState(int32_t module, const pxhost::HostCall& call) {
    const PatchModule& source = m_patch.modules[static_cast<size_t>(module)];
    // A status callback carries the state in value and its time stamp in ptr.
    const auto state = static_cast<state_type>(call.value);
    const auto stamp = static_cast<uint32_t>(call.ptr);
    // Panel pins are forwarded from the GUI side, which keeps them. A wire's pin position
    // means something only in its own module, so that is checked first.
    const auto from = [&](const PatchWire& w) {
        if (w.from.module != module) {
            return false;
        }
        const PinInfo& pin = source.pinAt(w.from.pin);
        return pin.audio_pin == call.index && !pin.onGuiSide();
    };
    for (const PatchWire& wire : m_patch.audio) {
        // The file channel is no module index and has no state to set, so such wires are passed
        // over. One output may have several wires, and each receiver is told.
        if (from(wire) && wire.to.module != kFileChannel) {
            const PinInfo& pin =
                m_patch.modules[static_cast<size_t>(wire.to.module)].pinAt(wire.to.pin);
            audio(wire.to.module).setInputStateAt(pin.audio_pin, state, stamp);
        }
    }
    for (const PatchWire& wire : m_patch.values) {
        if (!from(wire)) {
            continue;
        }
        const PinInfo& out = source.pinAt(wire.from.pin);
        const PinInfo& in = m_patch.modules[static_cast<size_t>(wire.to.module)].pinAt(wire.to.pin);
        // Value pins may differ in type, so the member's bits are converted from the sending pin's
        // type to the receiving one's before either side gets them.
        const int32_t bits = convertedValue(out.datatype, in.datatype, call.member_bits);
        // The two tests are separate because a pin may live on both sides; it then gets the value
        // on the audio side and through the exchange.
        if (!in.guiOnly()) {
            audio(wire.to.module).setInputStateAt(in.audio_pin, state, stamp, bits);
        }
        if (in.onGuiSide()) {
            m_exchange.toPanel({wire.to.module, wire.to.pin, bits});  // refused when full: counted
        }
    }
}

int32_t AudioGraph::memberValue(int32_t module, int32_t pin) const {
    roles().check(pxhost::ThreadRole::kLockstep, "AudioGraph::memberValue");
    const PinInfo& info = m_patch.modules[static_cast<size_t>(module)].pinAt(pin);
    return audio(module).memberValue(info.audio_pin);
}

void AudioGraph::close() {
    roles().check(pxhost::ThreadRole::kAudio, "AudioGraph::close");
    for (size_t m = 0; m < m_nodes.size(); ++m) {
        // Takes what was logged since the last forwarding, so the reports are complete before the
        // instance closes.
        forward(static_cast<int32_t>(m));
        m_reports[m].findings = m_nodes[m].audio->findings();
        // Appended after the instance's own findings, which therefore stay first in the report.
        const auto& defaults = m_nodes[m].audio->defaultFindings();
        m_reports[m].findings.insert(m_reports[m].findings.end(), defaults.begin(), defaults.end());
        if (m_nodes[m].audio->unbound()) {
            m_reports[m].findings.emplace_back(pxhost::kUnboundFinding);
        }
        m_nodes[m].audio->close();
    }
}

}  // namespace pxcli
