// Random float bit patterns for comparing fast routines with their scalar references: plain
// values mixed with the ones arithmetic treats specially (signed zeros, denormals,
// infinities, quiet and signalling NaNs with payloads, the extremes).
//
// Samples travel as bit patterns (uint32_t) and reach buffers by memcpy, never as float
// values through a function's return, which on 32-bit x86 would pass the x87 stack and
// quiet a signalling NaN.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace pxtest {

inline constexpr uint32_t kQuietBit = 0x00400000u;

inline bool isNanBits(uint32_t bits) {
    return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

class FloatPatterns {
public:
    explicit FloatPatterns(uint32_t seed) : m_engine(seed) {}

    uint32_t next() {
        static constexpr std::array<uint32_t, 16> kSpecial{
            0x00000000u,  // 0.0
            0x80000000u,  // -0.0
            0x00000001u,  // smallest denormal
            0x80000001u,  // its negative
            0x007FFFFFu,  // largest denormal
            0x00800000u,  // smallest normal
            0x7F7FFFFFu,  // largest float
            0xFF7FFFFFu,  // its negative
            0x7F800000u,  // infinity
            0xFF800000u,  // -infinity
            0x7FC00000u,  // quiet NaN
            0xFFC12345u,  // negative quiet NaN with a payload
            0x7F800001u,  // signalling NaN
            0xFF80ABCDu,  // negative signalling NaN with a payload
            0x3F800000u,  // 1.0
            0xBF800000u,  // -1.0
        };
        switch (m_engine() % 4) {
        case 0:
            return kSpecial[m_engine() % kSpecial.size()];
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
