// Triangular (TPDF) dither for float samples about to be rounded to integers: each sample
// gets the difference of two independent uniform values of one step, so that the
// rounding error no longer follows the signal. The numbers come from a fixed seed, so
// that a run repeats to the bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace pxcli {

class Dither {
public:
    // `bits` of the integer samples the output is rounded to (16, 24).
    Dither(int32_t bits, uint64_t seed);

    void apply(float* samples, size_t count);

private:
    float uniform();  // in [0, 1)

    float m_step;  // one integer step, as a float sample
    std::mt19937_64 m_random;
};

}  // namespace pxcli
