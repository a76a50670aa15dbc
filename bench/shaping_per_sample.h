// zk_4Shaping's sample pass one sample at a time, branch-free: the routine the plug-in ran
// before it had vector versions, kept so that each run measures what the vectors gain.
// The four range tests resolve by masks into the index of the last segment that holds the
// sample, and only that segment's formula is computed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zk_4ShapingKernels.h"

namespace pxbench {

inline float shapeOneSample(float r, const shaping::Curve& curve) {
    const double t = r * shaping::kCurveScale;
    size_t chosen = shaping::kUnshaped;
#pragma GCC unroll 4
    for (size_t k = 0; k < shaping::kSegments; ++k) {
        const double end = curve.x[k + 1];
        const bool below_end = k < shaping::kLastSegment ? t < end : t <= end;
        // All ones where the range holds t, else 0.
        const size_t holds = 0 - (static_cast<size_t>(curve.x[k] <= t) & below_end);
        chosen ^= (chosen ^ shaping::segmentEntry(k)) & holds;
    }
    const double a =
        (t - curve.start[chosen]) / curve.width[chosen] * curve.height[chosen] + curve.base[chosen];
    return static_cast<float>(a / shaping::kCurveScale - r);
}

inline void shapePerSample(const shaping::Curve& curve, const float* input, float* output,
                           int32_t count) {
    for (int32_t p = 0; p < count; ++p) {
        output[p] = shapeOneSample(input[p], curve);
    }
}

}  // namespace pxbench
