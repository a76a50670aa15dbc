#include "io/test_signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pxcli {
namespace {

constexpr uint32_t kNoiseSeed = 20240101;
// White noise through a sum of first-order filters, flat to within about 0.05 dB of
// -3 dB per octave above 10 Hz at 44.1 kHz (after Paul Kellett); kPinkGain brings its
// peaks within full scale, and what still passes is clipped.
constexpr std::array kPinkPoles{0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
constexpr std::array kPinkGains{0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522, -0.0168980};
constexpr double kPinkDirect = 0.5362;
constexpr double kPinkLast = 0.115926;
constexpr double kPinkGain = 0.2;

double harmonic(size_t channel) { return static_cast<double>(channel) + 1.0; }

}  // namespace

TestSignal::TestSignal(const SignalShape& shape, int32_t rate, size_t channels)
    : m_shape(shape),
      m_rate(rate),
      m_channels(channels),
      m_random(kNoiseSeed),
      m_pink(channels, std::vector<double>(kPinkPoles.size() + 1, 0.0)) {}

double TestSignal::pink(size_t channel, double white) {
    std::vector<double>& state = m_pink[channel];
    double sum = white * kPinkDirect + state.back();
    for (size_t i = 0; i < kPinkPoles.size(); ++i) {
        state[i] = kPinkPoles[i] * state[i] + white * kPinkGains[i];
        sum += state[i];
    }
    state.back() = white * kPinkLast;
    return std::clamp(sum * kPinkGain, -1.0, 1.0);
}

// Channel `channel`'s sample at `time`, within -1 to 1.
double TestSignal::sample(size_t channel, double time) {
    switch (m_shape.kind) {
    case SignalKind::kSweep: {
        // Exponential: the phase integrates f(t) = F1 x (F2 / F1)^(t / T).
        const double ratio = std::log(m_shape.to_hz / m_shape.from_hz);
        const double phase = ratio == 0.0 ? m_shape.from_hz * time
                                          : m_shape.from_hz * m_shape.seconds / ratio *
                                                (std::exp(time / m_shape.seconds * ratio) - 1.0);
        return std::sin(2.0 * std::numbers::pi * phase);
    }
    case SignalKind::kWhite:
        return m_uniform(m_random);
    case SignalKind::kPink:
        return pink(channel, m_uniform(m_random));
    default:
        return std::sin(2.0 * std::numbers::pi * m_shape.from_hz * harmonic(channel) * time);
    }
}

void TestSignal::next(std::vector<float>& out, size_t count) {
    for (size_t f = 0; f < count; ++f, ++m_frame) {
        const double time = static_cast<double>(m_frame) / m_rate;
        for (size_t c = 0; c < m_channels; ++c) {
            out.push_back(static_cast<float>(m_shape.peak / harmonic(c) * sample(c, time)));
        }
    }
}

}  // namespace pxcli
