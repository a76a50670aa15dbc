// Float bit patterns that arithmetic, or one of the modules, treats specially: the one list
// the fuzz driver and the random patterns of the bit-exactness tests draw from.
//
// Kept as bits: a float value returned through a function on 32-bit x86 passes the x87
// stack, which quiets a signalling NaN.
#pragma once

#include <cstdint>

namespace pxtest {

inline constexpr uint32_t kSpecialFloatBits[] = {
    0x00000000u,  // 0.0
    0x80000000u,  // -0.0
    0x00000001u,  // smallest denormal
    0x80000001u,  // its negative
    0x007FFFFFu,  // largest denormal
    0x807FFFFFu,  // its negative
    0x00800000u,  // smallest normal
    0x7F7FFFFFu,  // largest float
    0xFF7FFFFFu,  // its negative
    0x7F800000u,  // infinity
    0xFF800000u,  // -infinity
    0x7FC00000u,  // quiet NaN
    0xFFC12345u,  // negative quiet NaN with a payload
    0x7F800001u,  // signalling NaN
    0xFF80ABCDu,  // negative signalling NaN with a payload
    0x3F000000u,  // 0.5, the Tick's switching point
    0x3F800000u,  // 1.0
    0xBF800000u,  // -1.0
    0x4F000000u,  // 2^31, just past the 32-bit integers
    0xCF000001u,  // just below -2^31
    0x3A83126Fu,  // 0.001, the peak hold's floor
    0x472C4400u,  // 44100.0
};

}  // namespace pxtest
