#include "engine/audio_render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "cli_error.h"
#include "engine/frames.h"
#include "px_codes.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

pxhost::AudioConfig configFor(const RenderSetup& setup) {
    pxhost::AudioConfig config;
    config.sample_rate = setup.sample_rate;
    config.block_size = setup.block_size;
    return config;
}

}  // namespace

std::vector<PinInfo> audioPins(const std::vector<PinInfo>& pins, int32_t direction) {
    std::vector<PinInfo> found;
    std::copy_if(pins.begin(), pins.end(), std::back_inserter(found),
                 [direction](const PinInfo& p) {
                     return p.isAudio() && !p.guiOnly() && p.direction == direction;
                 });
    return found;
}

StreamRender::StreamRender(const pxhost::PluginLibrary& plugin, int32_t module_index,
                           const std::vector<PinInfo>& pins, const RenderSetup& setup)
    : m_in(audioPins(pins, DR_IN)),
      m_out(audioPins(pins, DR_OUT)),
      m_states_kept(setup.states_kept),
      m_audio(plugin, module_index, configFor(setup)) {
    if (!m_audio.valid()) {
        throw CliError("module " + std::to_string(module_index) + " offers no audio side");
    }
    m_report.outputs.resize(m_out.size());
    m_audio.open();
    for (const PinSetting& setting : setup.settings) {
        m_audio.setValueInt(setting.pin.audio_pin, setting.bits);
    }
    for (const PinInfo& pin : m_in) {
        m_audio.setInputState(pin.audio_pin, ST_RUN);
    }
}

void StreamRender::process(const float* in, float* out, size_t frames) {
    const auto block = static_cast<uint64_t>(m_audio.blockSize());
    size_t done = 0;
    while (done < frames) {
        const auto count =
            static_cast<size_t>(std::min<uint64_t>(block - m_position % block, frames - done));
        withStride(m_in.size(), [&](auto stride) {
            for (size_t k = 0; k < m_in.size(); ++k) {
                float* buffer = m_audio.buffer(m_in[k].audio_pin);
                const float* source = in + done * stride + k;
                for (size_t f = 0; f < count; ++f) {
                    buffer[f] = source[f * stride];
                }
            }
        });
        m_audio.run(static_cast<int32_t>(count));
        withStride(m_out.size(), [&](auto stride) {
            for (size_t k = 0; k < m_out.size(); ++k) {
                const float* buffer = m_audio.buffer(m_out[k].audio_pin);
                float* target = out + done * stride + k;
                for (size_t f = 0; f < count; ++f) {
                    target[f * stride] = buffer[f];
                }
            }
        });
        done += count;
        m_position += count;
    }
    if (anyNonFinite(out, frames * m_out.size())) {
        noteNonFinite(out, frames);
    }
    gatherLog();
}

void StreamRender::finish() {
    for (const PinInfo& pin : m_in) {
        m_audio.setInputState(pin.audio_pin, ST_STOP);
    }
    m_audio.run(0);
    gatherLog();
    m_report.findings = m_audio.findings();
}

// The host logs every callback; the report keeps what it shows and the log is emptied,
// so its size stays bounded however long the signal.
void StreamRender::gatherLog() {
    for (const pxhost::HostCall& call : m_audio.log()) {
        if (call.code == HOST_SLEEP && !m_report.first_sleep) {
            m_report.first_sleep = call.clock;
        }
        if (call.code != HOST_SET_PIN_STATUS) {
            continue;
        }
        for (size_t k = 0; k < m_out.size(); ++k) {
            if (call.index != m_out[k].audio_pin) {
                continue;
            }
            RenderReport::Output& output = m_report.outputs[k];
            if (output.kept.size() < m_states_kept) {
                output.kept.push_back({call.value, static_cast<uint32_t>(call.ptr)});
            } else {
                ++output.more;
            }
        }
    }
    m_audio.clearLog();
}

void StreamRender::noteNonFinite(const float* out, size_t frames) {
    const size_t samples = frames * m_out.size();
    const uint64_t first_frame = m_position - frames;
    for (size_t i = 0; i < samples; ++i) {
        if (std::isfinite(out[i])) {
            continue;
        }
        if (m_report.non_finite++ == 0) {
            m_report.first_non_finite =
                RenderReport::NonFinite{first_frame + i / m_out.size(), i % m_out.size(), out[i]};
        }
    }
}

std::vector<std::vector<float>> renderSignals(const pxhost::PluginLibrary& plugin,
                                              int32_t module_index,
                                              const std::vector<PinInfo>& pins,
                                              const RenderSetup& setup,
                                              const std::vector<std::vector<float>>& inputs) {
    StreamRender render(plugin, module_index, pins, setup);
    const size_t length = inputs.empty() ? 0 : inputs.front().size();
    std::vector<float> in(length * render.inputCount());
    for (size_t k = 0; k < render.inputCount(); ++k) {
        for (size_t f = 0; f < length; ++f) {
            in[f * render.inputCount() + k] = inputs[k][f];
        }
    }
    std::vector<float> out(length * render.outputCount());
    render.process(in.data(), out.data(), length);
    render.finish();
    std::vector<std::vector<float>> outputs(render.outputCount(), std::vector<float>(length));
    for (size_t k = 0; k < render.outputCount(); ++k) {
        for (size_t f = 0; f < length; ++f) {
            outputs[k][f] = out[f * render.outputCount() + k];
        }
    }
    return outputs;
}

void printStateReport(std::ostream& out, const RenderReport& report,
                      const std::vector<PinInfo>& outputs, const std::string& indent,
                      const std::string& who) {
    for (size_t k = 0; k < outputs.size(); ++k) {
        std::vector<std::string> changes;
        for (const RenderReport::StateChange& change : report.outputs[k].kept) {
            changes.push_back(stateName(change.state) + " at sample " +
                              std::to_string(change.sample));
        }
        const size_t more = report.outputs[k].more;
        out << indent << "output " << outputs[k].name << ": "
            << (changes.empty() ? std::string("no state reported") : joined(changes, ", "))
            << (more > 0 ? ", and " + std::to_string(more) + " more" : "") << '\n';
    }
    if (report.first_sleep) {
        out << indent << who << "first asked to sleep at sample " << *report.first_sleep << '\n';
    } else {
        out << indent << who << "never asked to sleep\n";
    }
}

}  // namespace pxcli
