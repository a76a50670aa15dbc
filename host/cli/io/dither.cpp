#include "io/dither.h"

#include <cmath>

namespace pxcli {
namespace {
// The top 24 bits of a 64-bit draw fill a float's mantissa exactly: the same numbers on
// every library, which std::uniform_real_distribution does not promise.
constexpr int kMantissaBits = 24;
constexpr int kDrawBits = 64;
}  // namespace

Dither::Dither(int32_t bits, uint64_t seed)
    : m_step(std::ldexp(1.0f, -(bits - 1))), m_random(seed) {}

float Dither::uniform() {
    return std::ldexp(static_cast<float>(m_random() >> (kDrawBits - kMantissaBits)),
                      -kMantissaBits);
}

void Dither::apply(float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        samples[i] += (uniform() - uniform()) * m_step;
    }
}

}  // namespace pxcli
