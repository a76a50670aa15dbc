// A long noise signal fed to a routine one block a call, for the benchmarks of shaping and
// of its bound.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "hosted_module.h"

namespace pxbench {

// A second and a half of noise at 44.1 kHz (2^16 samples), fed to the routines one block a
// call: a block that came back unchanged every call would let the processor's branch
// predictor learn it, which no real signal allows. The copy costs about 1% of a call.
class NoiseFeed {
public:
    NoiseFeed() : m_noise(kSamples) { fillAudio(m_noise.data(), kSamples, kSeed); }

    void next(float* block, int32_t count) {
        if (m_at + count > kSamples) {
            m_at = 0;
        }
        std::memcpy(block, m_noise.data() + m_at, static_cast<size_t>(count) * sizeof(float));
        m_at += count;
    }

private:
    static constexpr uint32_t kSeed = 3;
    static constexpr int32_t kSamples = 1 << 16;
    std::vector<float> m_noise;
    int32_t m_at = 0;
};

}  // namespace pxbench
