// The mid/side arithmetic position by position, in plain scalar code: the yardstick the
// vectorised routines of matrixdec and matrixenc are compared with, in tests and benchmarks.
#pragma once

#include <bit>
#include <cstdint>

namespace reference {

// left = mid + side, right = mid - side.
inline void midSideDecode(const float* mid, const float* side, float* left, float* right,
                          int32_t count) {
    for (int32_t p = 0; p < count; ++p) {
        const float a = mid[p];
        const float b = side[p];
        left[p] = a + b;
        right[p] = a - b;
    }
}

// mid = (left + right) x the float with bits 0x3F005835, the sum rounded to float first;
// side = left - right.
inline void midSideEncode(const float* left, const float* right, float* mid, float* side,
                          int32_t count) {
    const float gain = std::bit_cast<float>(0x3F005835u);
    for (int32_t p = 0; p < count; ++p) {
        const float a = left[p];
        const float b = right[p];
        const float sum = a + b;
        mid[p] = sum * gain;
        side[p] = a - b;
    }
}

}  // namespace reference
