// Random float bit patterns for comparing fast routines with their scalar references: plain
// values mixed with the special ones of unusual_floats.h.
//
// Samples travel as bit patterns (uint32_t) and reach buffers by memcpy, never as float
// values through a function's return, which on 32-bit x86 would pass the x87 stack and
// quiet a signalling NaN.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "unusual_floats.h"

namespace pxtest {

inline constexpr uint32_t kQuietBit = 0x00400000u;

inline bool isNanBits(uint32_t bits) {
    return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

class FloatPatterns {
public:
    explicit FloatPatterns(uint32_t seed) : m_engine(seed) {}

    uint32_t next() {
        switch (m_engine() % 4) {
        case 0:
            return kSpecialFloatBits[m_engine() % std::size(kSpecialFloatBits)];
        case 1:
            return static_cast<uint32_t>(m_engine());  // any bits at all
        default: {
            std::uniform_real_distribution<float> plain(-4.0f, 4.0f);
            const float value = plain(m_engine);
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            return bits;
        }
        }
    }

    void fill(std::vector<uint32_t>& bits) {
        for (uint32_t& b : bits) {
            b = next();
        }
    }

private:
    std::mt19937 m_engine;
};

}  // namespace pxtest
