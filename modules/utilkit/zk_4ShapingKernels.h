// The sample pass of zk_4Shaping over a stretch, one version per instruction set, and the
// choice of the widest version this processor runs.
//
// Every lane does in double what the module does to one sample, operation for operation: t = r x
// 10; the four range tests as masks, the last one that holds choosing its segment's formula; (t -
// start) / width x height + base; / 10; - r; rounded to float. The project compiles with
// -ffp-contract=off, so no multiply and add are fused, and every version gives the bits of shaping
// one sample at a time. Loads and stores are unaligned (a stretch may start at any sample), the
// host may pass the input buffer as the output, and no version reads or writes a sample outside the
// stretch or does anything for count <= 0.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace shaping {

constexpr size_t kPoints = 5;
constexpr size_t kSegments = kPoints - 1;
constexpr size_t kLastSegment = kSegments - 1;
// A signal value of 1.0 is 10 on the curve's axes.
constexpr double kCurveScale = 10.0;

// A segment's formula, (t - start) / width x height + base, with its operands in double.
struct Formula {
    double start;
    double width;
    double height;
    double base;
};

// What shaping a sample needs of the points, ready once per processing call: the ends of
// the ranges (X1 to X5) and the four segments' formulas, then the one that gives t back
// unchanged where no range holds t.
struct Curve {
    std::array<double, kPoints> x;
    std::array<Formula, kSegments + 1> formulas;
};

// The curve of points x and y, whose segment widths dx and heights dy are already rounded
// to float.
inline Curve makeCurve(const std::array<float, kPoints>& x, const std::array<float, kPoints>& y,
                       const std::array<float, kSegments>& dx,
                       const std::array<float, kSegments>& dy) {
    Curve c;
    for (size_t k = 0; k < kPoints; ++k) {
        c.x[k] = x[k];
    }
    for (size_t k = 0; k < kSegments; ++k) {
        c.formulas[k] = {x[k], dx[k], dy[k], y[k]};
    }
    // Only the last segment can be chosen at zero width (t equal to both its ends), where
    // its formula would give 0/0: the start of the segment stands in, so no NaN reaches the
    // output. t - start is +0.0 there, and +0.0 / 1 x -0.0 + Y4 is Y4 to the bit.
    if (dx[kLastSegment] == 0.0f) {
        c.formulas[kLastSegment] = {x[kLastSegment], 1.0, -0.0, y[kLastSegment]};
    }
    // t - 0.0, / 1, x 1 and + -0.0 each give their operand back, whatever t is.
    c.formulas[kSegments] = {0.0, 1.0, 1.0, -0.0};
    return c;
}

using Kernel = void (*)(const Curve& curve, const float* input, float* output, int32_t count);

// The curve with every value repeated in each lane of a vector V of doubles.
template <typename V>
struct LaneCurve {
    std::array<V, kPoints> x;
    std::array<V, kSegments + 1> start;
    std::array<V, kSegments + 1> width;
    std::array<V, kSegments + 1> height;
    std::array<V, kSegments + 1> base;
};

template <typename V>
[[gnu::always_inline]] inline void splat(double value, V& lanes) {
    for (size_t i = 0; i < sizeof(V) / sizeof(double); ++i) {
        lanes[i] = value;
    }
}

template <typename V>
[[gnu::always_inline]] inline void spreadCurve(const Curve& c, LaneCurve<V>& lanes) {
    for (size_t k = 0; k < kPoints; ++k) {
        splat(c.x[k], lanes.x[k]);
    }
    for (size_t k = 0; k <= kSegments; ++k) {
        splat(c.formulas[k].start, lanes.start[k]);
        splat(c.formulas[k].width, lanes.width[k]);
        splat(c.formulas[k].height, lanes.height[k]);
        splat(c.formulas[k].base, lanes.base[k]);
    }
}

// Shapes the samples r (already widened to double, which is exact) of every lane into out.
template <typename V>
[[gnu::always_inline]] inline void shapeLanes(const LaneCurve<V>& c, const V& r, V& out) {
    const V t = r * kCurveScale;
    V start = c.start[kSegments];
    V width = c.width[kSegments];
    V height = c.height[kSegments];
    V base = c.base[kSegments];
    // The four range tests are independent; each lane where one holds takes that segment's
    // formula, so with points out of order the last range that holds t decides. No
    // comparison with NaN holds. Only the last range includes its upper end.
#pragma GCC unroll 4
    for (size_t k = 0; k < kSegments; ++k) {
        const auto holds = (c.x[k] <= t) & (k < kLastSegment ? t < c.x[k + 1] : t <= c.x[k + 1]);
        start = holds ? c.start[k] : start;
        width = holds ? c.width[k] : width;
        height = holds ? c.height[k] : height;
        base = holds ? c.base[k] : base;
    }
    // Divided by the width first, then multiplied by the height.
    const V a = (t - start) / width * height + base;
    out = a / kCurveScale - r;
}

// Vectors of doubles as plain GCC vector types: the intrinsics' own types carry attributes
// that a template argument would drop.
using Double2 = double __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));
using Float8 = float __attribute__((vector_size(32)));
using Float16 = float __attribute__((vector_size(64)));

// A stretch whose end falls within a step takes its last samples through a copy one step
// long, so that they go through the same lanes as all the others.
template <size_t kWidth>
struct StepCopy {
    explicit StepCopy(const float* input, int32_t count)
        : bytes(static_cast<size_t>(count) * sizeof(float)) {
        std::memcpy(in, input, bytes);
    }
    void copyOut(float* output) const { std::memcpy(output, out, bytes); }

    size_t bytes;
    float in[kWidth] = {};
    float out[kWidth];
};

// SSE2, four samples a step (two vectors of two doubles): the baseline of every build, the
// 32-bit ones included.
[[gnu::always_inline]] inline void stepSse2(const LaneCurve<Double2>& c, const float* in,
                                            float* out) {
    const __m128 r = _mm_loadu_ps(in);
    const Double2 low = _mm_cvtps_pd(r);
    const Double2 high = _mm_cvtps_pd(_mm_movehl_ps(r, r));
    Double2 shaped_low;
    Double2 shaped_high;
    shapeLanes(c, low, shaped_low);
    shapeLanes(c, high, shaped_high);
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(shaped_low), _mm_cvtpd_ps(shaped_high)));
}

inline void processSse2(const Curve& curve, const float* input, float* output, int32_t count) {
    constexpr int32_t kWidth = 4;
    LaneCurve<Double2> c;
    spreadCurve(curve, c);
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        stepSse2(c, input + p, output + p);
    }
    if (count > p) {
        StepCopy<kWidth> rest(input + p, count - p);
        stepSse2(c, rest.in, rest.out);
        rest.copyOut(output + p);
    }
}

// AVX2, eight samples a step (two vectors of four doubles).
[[gnu::target("avx2"), gnu::always_inline]] inline void stepAvx2(const LaneCurve<Double4>& c,
                                                                 const float* in, float* out) {
    const __m256 r = _mm256_loadu_ps(in);
    const Double4 low = _mm256_cvtps_pd(_mm256_castps256_ps128(r));
    const Double4 high = _mm256_cvtps_pd(_mm256_extractf128_ps(r, 1));
    Double4 shaped_low;
    Double4 shaped_high;
    shapeLanes(c, low, shaped_low);
    shapeLanes(c, high, shaped_high);
    const __m256 shaped = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(shaped_low)),
                                               _mm256_cvtpd_ps(shaped_high), 1);
    _mm256_storeu_ps(out, shaped);
}

[[gnu::target("avx2")]] inline void processAvx2(const Curve& curve, const float* input,
                                                float* output, int32_t count) {
    constexpr int32_t kWidth = 8;
    LaneCurve<Double4> c;
    spreadCurve(curve, c);
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        stepAvx2(c, input + p, output + p);
    }
    if (count > p) {
        StepCopy<kWidth> rest(input + p, count - p);
        stepAvx2(c, rest.in, rest.out);
        rest.copyOut(output + p);
    }
}

// AVX-512F, sixteen samples a step (two vectors of eight doubles); the samples left over
// take one masked step, whose masked-off lanes are neither read nor written.
// shapeLanes for AVX-512F, whose comparisons give bit masks: the same operations in the same
// order, the selections made by masked moves. (AVX-512F alone cannot turn a mask into a
// vector of lanes, so the generic form would be taken apart lane by lane.)
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d shapeLanesAvx512(
    const LaneCurve<Double8>& c, __m512d r) {
    const __m512d t = _mm512_mul_pd(r, _mm512_set1_pd(kCurveScale));
    __m512d start = c.start[kSegments];
    __m512d width = c.width[kSegments];
    __m512d height = c.height[kSegments];
    __m512d base = c.base[kSegments];
#pragma GCC unroll 4
    for (size_t k = 0; k < kSegments; ++k) {
        const __mmask8 holds = _mm512_cmp_pd_mask(c.x[k], t, _CMP_LE_OS) &
                               // The predicate is an immediate: each branch names its own, at every
                               // level of optimisation.
                               (k < kLastSegment ? _mm512_cmp_pd_mask(t, c.x[k + 1], _CMP_LT_OS)
                                                 : _mm512_cmp_pd_mask(t, c.x[k + 1], _CMP_LE_OS));
        start = _mm512_mask_mov_pd(start, holds, c.start[k]);
        width = _mm512_mask_mov_pd(width, holds, c.width[k]);
        height = _mm512_mask_mov_pd(height, holds, c.height[k]);
        base = _mm512_mask_mov_pd(base, holds, c.base[k]);
    }
    const __m512d a =
        _mm512_add_pd(_mm512_mul_pd(_mm512_div_pd(_mm512_sub_pd(t, start), width), height), base);
    return _mm512_sub_pd(_mm512_div_pd(a, _mm512_set1_pd(kCurveScale)), r);
}

// The halves are split and joined by GCC's vector built-ins and converted with an all-lanes
// mask: GCC 12 reports its own plain AVX-512 intrinsics for these as reading an
// uninitialised value.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 shapeAvx512(
    const LaneCurve<Double8>& c, __m512 samples) {
    constexpr __mmask8 kAll = 0xFF;
    const Float16 r = samples;
    const Float8 low = __builtin_shufflevector(r, r, 0, 1, 2, 3, 4, 5, 6, 7);
    const Float8 high = __builtin_shufflevector(r, r, 8, 9, 10, 11, 12, 13, 14, 15);
    const Float8 shaped_low =
        _mm512_maskz_cvtpd_ps(kAll, shapeLanesAvx512(c, _mm512_maskz_cvtps_pd(kAll, low)));
    const Float8 shaped_high =
        _mm512_maskz_cvtpd_ps(kAll, shapeLanesAvx512(c, _mm512_maskz_cvtps_pd(kAll, high)));
    return __builtin_shufflevector(shaped_low, shaped_high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                   12, 13, 14, 15);
}

[[gnu::target("avx512f")]] inline void processAvx512(const Curve& curve, const float* input,
                                                     float* output, int32_t count) {
    constexpr int32_t kWidth = 16;
    LaneCurve<Double8> c;
    spreadCurve(curve, c);
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        _mm512_storeu_ps(output + p, shapeAvx512(c, _mm512_loadu_ps(input + p)));
    }
    if (count > p) {
        const auto rest = static_cast<__mmask16>((1u << (count - p)) - 1u);
        _mm512_mask_storeu_ps(output + p, rest,
                              shapeAvx512(c, _mm512_maskz_loadu_ps(rest, input + p)));
    }
}

// The widest version this processor and its operating system support. Safe to call while
// the library is still being loaded: __builtin_cpu_init asks the processor itself if the
// runtime has not done so yet.
inline Kernel widestKernel() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) {
        return &processAvx512;
    }
    if (__builtin_cpu_supports("avx2")) {
        return &processAvx2;
    }
    return &processSse2;
}

}  // namespace shaping
