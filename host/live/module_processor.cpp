#include "module_processor.h"

#include <algorithm>

#include "px_codes.h"

namespace pxlive {

ModuleProcessor::ModuleProcessor(const pxhost::PluginLibrary& plugin, int32_t module_index,
                                 std::string name)
    : m_plugin(plugin), m_index(module_index), m_name(std::move(name)) {
    pxhost::AudioInstance probe(plugin, module_index);
    probe.open();
    for (int32_t n = 0; n < probe.pinCount(); ++n) {
        const pxhost::HostPin& pin = probe.pin(n);
        if (pin.datatype != DT_FSAMPLE) {
            continue;
        }
        (pin.direction == DR_IN ? m_inputs : m_outputs).push_back(n);
        (pin.direction == DR_IN ? m_input_names : m_output_names).push_back(pin.name);
    }
}

void ModuleProcessor::prepare(float sample_rate, int32_t period) {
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
    // One silent period here delivers the opening's events (the reference host's event
    // queue and log allocate as they first grow; they keep their room afterwards, and the
    // log is cleared every period), so the audio thread does not.
    m_audio->run(period);
    m_audio->clearLog();
    m_audio->watchModule(&m_tally);
}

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

void ModuleProcessor::finish() {
    if (m_audio) {
        m_audio->watchModule(nullptr);
        m_audio->close();
        m_audio.reset();
    }
}

}  // namespace pxlive
