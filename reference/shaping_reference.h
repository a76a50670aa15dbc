// Four-segment shaping of a stretch, sample by sample and range test by range test, in
// plain scalar code: the yardstick of zk_4Shaping's branch-free routine, in tests and
// benchmarks.
#pragma once

#include <array>
#include <cstdint>

namespace reference {

// Points X1..X5 and Y1..Y5, on the curve's scale (ten times the signal).
struct ShapingCurve {
    std::array<float, 5> x;
    std::array<float, 5> y;
};

inline void fourSegmentShaping(const ShapingCurve& curve, const float* input, float* output,
                               int32_t count) {
    const std::array<float, 5>& x = curve.x;
    const std::array<float, 5>& y = curve.y;
    std::array<float, 4> dx;
    std::array<float, 4> dy;
    for (size_t k = 0; k < 4; ++k) {
        dx[k] = x[k + 1] - x[k];
        dy[k] = y[k + 1] - y[k];
    }
    for (int32_t p = 0; p < count; ++p) {
        const float r = input[p];
        const double t = r * 10.0;
        double a = t;
        if (x[0] <= t && t < x[1]) {
            a = (t - x[0]) / dx[0] * dy[0] + y[0];
        }
        if (x[1] <= t && t < x[2]) {
            a = (t - x[1]) / dx[1] * dy[1] + y[1];
        }
        if (x[2] <= t && t < x[3]) {
            a = (t - x[2]) / dx[2] * dy[2] + y[2];
        }
        if (x[3] <= t && t <= x[4]) {
            // At zero width the module takes the segment's start, Y4.
            a = dx[3] == 0.0f ? y[3] : (t - x[3]) / dx[3] * dy[3] + y[3];
        }
        output[p] = static_cast<float>(a / 10.0 - r);
    }
}

}  // namespace reference
