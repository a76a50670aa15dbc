/*
 * Runs one audio module behind the block interface, copying each period between the channels and
 * the module's pins. The constructor opens a short-lived instance only to sort the pins; prepare
 * makes the one that process and apply work on, so it has to come before them, and finish ends it.
 * Settings live outside the instance in m_set, so they outlast a change of rate or period.
 */
#include "module_processor.h"

#include <algorithm>
#include <stdexcept>

#include "pin_values.h"
#include "px_codes.h"

namespace pxlive {

ModuleProcessor::ModuleProcessor(const pxhost::PluginLibrary& plugin, int32_t module_index,
                                 std::string name)
    : m_plugin(plugin), m_index(module_index), m_name(std::move(name)) {
    pxhost::AudioInstance probe(plugin, module_index);
    const std::vector<PXPinProperties> descriptions = probe.describe();
    probe.open();
    for (int32_t n = 0; n < probe.pinCount(); ++n) {
        // pin.description is an index into the descriptions taken before the opening; a negative
        // one has no entry there, so such a pin is not offered as a value input.
        const pxhost::HostPin& pin = probe.pin(n);
        if (pin.datatype != DT_FSAMPLE) {
            if (pin.direction == DR_IN && pin.description >= 0) {
                const char* choices =
                    descriptions[static_cast<size_t>(pin.description)].type_options;
                m_values.push_back({n, pin.datatype, pin.name, choices != nullptr ? choices : ""});
            }
            continue;
        }
        (pin.direction == DR_IN ? m_inputs : m_outputs).push_back(n);
        (pin.direction == DR_IN ? m_input_names : m_output_names).push_back(pin.name);
    }
}

void ModuleProcessor::prepare(float sample_rate, int32_t period) {
    // This keeps the settings already made and on the first call gives each value input an empty
    // slot, which apply needs.
    m_set.resize(m_values.size());
    // A new rate or period is a new instance, opened for it, as the host does.
    finish();
    pxhost::AudioConfig config;
    config.sample_rate = sample_rate;
    config.block_size = period;
    m_audio = std::make_unique<pxhost::AudioInstance>(m_plugin, m_index, config);
    m_audio->open();
    for (const int32_t n : m_inputs) {
        m_audio->setInputState(n, ST_RUN);
    }
    // Only values given through apply are written again; a pin with an empty slot is left as the
    // new instance has it.
    for (size_t k = 0; k < m_values.size(); ++k) {
        if (m_set[k]) {
            m_audio->setValueInt(m_values[k].pin, *m_set[k]);
        }
    }
    // One silent period here delivers the opening's events (the reference host's event
    // queue and log allocate as they first grow; they keep their room afterwards, and the
    // log is cleared every period), so the audio thread does not.
    m_audio->run(period);
    m_audio->clearLog();
    // The tally is attached last, so the opening and the silent period are not given to it.
    m_audio->watchModule(&m_tally);
}

// Channel k belongs to the k-th audio pin of its direction, not to pin k. With inputs at pins 0
// and 2 and an output at pin 3, inputs[1] goes to pin 2 and pin 3 fills outputs[0].
void ModuleProcessor::process(const float* const* inputs, float* const* outputs, int32_t frames) {
    for (size_t k = 0; k < m_inputs.size(); ++k) {
        std::copy_n(inputs[k], frames, m_audio->buffer(m_inputs[k]));
    }
    m_audio->run(frames);
    for (size_t k = 0; k < m_outputs.size(); ++k) {
        std::copy_n(m_audio->buffer(m_outputs[k]), frames, outputs[k]);
    }
    m_audio->clearLog();
}

ValueCommand ModuleProcessor::parseSetting(const std::string& text) const {
    // The first '=' divides, so a value may contain more of them: "Mode=a=b" is the value a=b for
    // Mode.
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
        throw std::invalid_argument("\"" + text + "\" is not PIN=VALUE");
    }
    const std::string name = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    for (size_t k = 0; k < m_values.size(); ++k) {
        const ValuePin& pin = m_values[k];
        if (pin.name != name && std::to_string(pin.pin) != name) {
            continue;
        }
        const std::optional<int32_t> bits = pin.datatype == DT_ENUM
                                                ? pxhost::parseChoice(pin.choices, value)
                                                : pxhost::parseValue(pin.datatype, value);
        if (!bits) {
            throw std::invalid_argument("\"" + value + "\" is not a value of pin " + pin.name);
        }
        return {pin.pin, *bits};
    }
    throw std::invalid_argument(m_name + " has no value input \"" + name + "\"");
}

// The slots were made in prepare, so recording the value allocates nothing in the callback.
void ModuleProcessor::apply(const ValueCommand& command) {
    for (size_t k = 0; k < m_values.size(); ++k) {
        if (m_values[k].pin == command.pin) {
            m_set[k] = command.bits;
        }
    }
    m_audio->setValueInt(command.pin, command.bits);
}

// The tally is detached before close, so the closing is not given to it. Without an instance this
// does nothing, which lets prepare call it the first time too.
void ModuleProcessor::finish() {
    if (m_audio) {
        m_audio->watchModule(nullptr);
        m_audio->close();
        m_audio.reset();
    }
}

}  // namespace pxlive
