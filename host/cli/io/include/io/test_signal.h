// pxhost tone's signals, computed frame by frame: a sine, an exponential sweep, or white
// or pink noise from a fixed seed (the same file every time). Channel k (from 0) peaks at
// the level / (k + 1); a sine's channel k is at the frequency x (k + 1), so that every
// channel differs from the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace pxcli {

enum class SignalKind { kSine, kSweep, kWhite, kPink };

struct SignalShape {
    SignalKind kind = SignalKind::kSine;
    double peak = 0;  // of channel 0, in full scale
    double from_hz = 0;
    double to_hz = 0;  // a sweep's end; a sine's frequency is from_hz
    double seconds = 0;
};

// Called on pxhost tone's one thread.
class TestSignal {
public:
    TestSignal(const SignalShape& shape, int32_t rate, size_t channels);
    // Appends `count` interleaved frames.
    void next(std::vector<float>& out, size_t count);

private:
    double sample(size_t channel, double time);
    double pink(size_t channel, double white);

    SignalShape m_shape;
    int32_t m_rate;
    size_t m_channels;
    uint64_t m_frame = 0;
    std::mt19937 m_random;
    std::uniform_real_distribution<double> m_uniform{-1.0, 1.0};
    std::vector<std::vector<double>> m_pink;  // the pink filter's state, per channel
};

}  // namespace pxcli
