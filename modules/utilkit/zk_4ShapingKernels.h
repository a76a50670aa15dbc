// The sample pass of zk_4Shaping over a stretch, one version per instruction set, and the
// choice of the widest version this processor runs.
//
// Every lane does in double what the module does to one sample, operation for operation: t = r x
// 10; the segment whose range holds t, the last one where ranges overlap; (t - start) / width x
// height + base; / 10; - r; rounded to float. The project compiles with -ffp-contract=off, so no
// multiply and add are fused, and every version gives the bits of shaping one sample at a time.
//
// Each version picks the segment one of two ways, decided once per call by the curve:
// - points in ascending order (the common case): the count of points at or below t indexes the
//   formula table (zk_4ShapingCurve.h), one permute or load per operand;
// - any other order: the four range tests as lane masks, each selecting its segment's operands
//   in turn, so the last range that holds t wins.
// Loads and stores are unaligned (a stretch may start at any sample), the host may pass the
// input buffer as the output, and no version reads or writes a sample outside the stretch or
// does anything for count <= 0.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zk_4ShapingCurve.h"

namespace shaping {

using Kernel = void (*)(const Curve& curve, const float* input, float* output, int32_t count);

// Vectors of doubles as plain GCC vector types: the intrinsics' own types carry attributes
// that a template argument would drop.
using Double2 = double __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));
using Float8 = float __attribute__((vector_size(32)));
using Float16 = float __attribute__((vector_size(64)));

// The generic helpers below pass vectors by reference: GCC warns that a vector wider than the
// baseline returned by value from a function without the wider target changes the ABI.
template <typename V>
[[gnu::always_inline]] inline void splat(double value, V& lanes) {
    for (size_t i = 0; i < sizeof(V) / sizeof(double); ++i) {
        lanes[i] = value;
    }
}

// The four operands of the formula chosen for each lane.
template <typename V>
struct Operands {
    V start;
    V width;
    V height;
    V base;
};

// Divided by the width first, then multiplied by the height; then back to the signal's scale.
template <typename V>
[[gnu::always_inline]] inline void applyFormula(const Operands<V>& f, const V& t, const V& r,
                                                V& out) {
    const V a = (t - f.start) / f.width * f.height + f.base;
    out = a / kCurveScale - r;
}

// ---- Points in any order: range tests and blends ----------------------------------

// The ends of the ranges and every formula, each value repeated in all lanes of V.
template <typename V>
struct BlendLanes {
    std::array<V, kPoints> x;
    std::array<Operands<V>, kTableSize> formula;  // only the entries the range tests name
};

template <typename V>
[[gnu::always_inline]] inline void splatOperands(const Curve& c, size_t entry, Operands<V>& f) {
    splat(c.start[entry], f.start);
    splat(c.width[entry], f.width);
    splat(c.height[entry], f.height);
    splat(c.base[entry], f.base);
}

template <typename V>
[[gnu::always_inline]] inline void spreadCurve(const Curve& c, BlendLanes<V>& lanes) {
    for (size_t k = 0; k < kPoints; ++k) {
        splat(c.x[k], lanes.x[k]);
    }
    for (size_t e = kUnshaped; e <= segmentEntry(kLastSegment); ++e) {
        splatOperands(c, e, lanes.formula[e]);
    }
}

// Shapes the samples r (already widened to double, which is exact) of every lane.
template <typename V>
[[gnu::always_inline]] inline void shapeLanes(const BlendLanes<V>& c, const V& r, V& out) {
    const V t = r * kCurveScale;
    Operands<V> f = c.formula[kUnshaped];
    // The four range tests are independent; each lane where one holds takes that segment's
    // formula, so with points out of order the last range that holds t decides. No
    // comparison with NaN holds. Only the last range includes its upper end.
#pragma GCC unroll 4
    for (size_t k = 0; k < kSegments; ++k) {
        const auto holds = (c.x[k] <= t) & (k < kLastSegment ? t < c.x[k + 1] : t <= c.x[k + 1]);
        const Operands<V>& s = c.formula[segmentEntry(k)];
        f.start = holds ? s.start : f.start;
        f.width = holds ? s.width : f.width;
        f.height = holds ? s.height : f.height;
        f.base = holds ? s.base : f.base;
    }
    applyFormula(f, t, r, out);
}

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

// ---- SSE2, four samples a step (two vectors of two doubles) -----------------------
// The baseline of every build, the 32-bit ones included. Without a variable permute, the
// ascending path loads each lane's operands from the table by its index.

struct SortedSse2 {
    std::array<Double2, kPoints> x;
    const Curve* curve;
};

// The table entries of lanes 0 and 1.
[[gnu::always_inline]] inline __m128d loadPair(const std::array<double, kTableSize>& table,
                                               int32_t lane0, int32_t lane1) {
    return _mm_loadh_pd(_mm_load_sd(&table[static_cast<size_t>(lane0)]),
                        &table[static_cast<size_t>(lane1)]);
}

[[gnu::always_inline]] inline void shapeLanes(const SortedSse2& c, const Double2& r, Double2& out) {
    const Double2 t = r * kCurveScale;
    // Each comparison that holds is -1 in its lane: the sum is minus the table index.
    __m128i minus_index = _mm_setzero_si128();
    for (size_t k = 0; k < kSegments; ++k) {
        minus_index = _mm_add_epi64(minus_index, _mm_castpd_si128(_mm_cmple_pd(c.x[k], t)));
    }
    minus_index = _mm_add_epi64(minus_index, _mm_castpd_si128(_mm_cmplt_pd(c.x[kLastPoint], t)));
    const int32_t lane0 = -_mm_cvtsi128_si32(minus_index);
    const int32_t lane1 = -_mm_cvtsi128_si32(_mm_unpackhi_epi64(minus_index, minus_index));
    const Curve& curve = *c.curve;
    const Operands<Double2> f{
        loadPair(curve.start, lane0, lane1), loadPair(curve.width, lane0, lane1),
        loadPair(curve.height, lane0, lane1), loadPair(curve.base, lane0, lane1)};
    applyFormula(f, t, r, out);
}

template <typename Lanes>
[[gnu::always_inline]] inline void stepSse2(const Lanes& c, const float* in, float* out) {
    const __m128 r = _mm_loadu_ps(in);
    const Double2 low = _mm_cvtps_pd(r);
    const Double2 high = _mm_cvtps_pd(_mm_movehl_ps(r, r));
    Double2 shaped_low;
    Double2 shaped_high;
    shapeLanes(c, low, shaped_low);
    shapeLanes(c, high, shaped_high);
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(shaped_low), _mm_cvtpd_ps(shaped_high)));
}

template <typename Lanes>
[[gnu::always_inline]] inline void passSse2(const Lanes& c, const float* input, float* output,
                                            int32_t count) {
    constexpr int32_t kWidth = 4;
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

inline void processSse2(const Curve& curve, const float* input, float* output, int32_t count) {
    if (curve.ascending) {
        SortedSse2 c;
        for (size_t k = 0; k < kPoints; ++k) {
            splat(curve.x[k], c.x[k]);
        }
        c.curve = &curve;
        passSse2(c, input, output, count);
    } else {
        BlendLanes<Double2> c;
        spreadCurve(curve, c);
        passSse2(c, input, output, count);
    }
}

// ---- AVX2, eight samples a step (two vectors of four doubles) ---------------------
// A permute of 32-bit elements looks up four doubles: table entries 0 to 3 (t unchanged and
// segments 0 to 2) in one register; segment 3 is blended in where its range holds t.

struct SortedAvx2 {
    std::array<Double4, kPoints> x;
    Operands<Double4> first;  // table entries 0 to 3
    Operands<Double4> last;   // segment 3, in every lane
};

[[gnu::target("avx2"), gnu::always_inline]] inline __m256d lookUp(__m256d table, __m256i halves) {
    return _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(table), halves));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void shapeLanes(const SortedAvx2& c,
                                                                   const Double4& r, Double4& out) {
    const Double4 t = r * kCurveScale;
    // Each comparison that holds is -1 in both halves of its lane, so the sum is minus the
    // count of X1 to X4 at or below t in each half. Count 4 (t at or above X4) wraps to
    // entry 0, t unchanged, the right formula above X5; segment 3 is blended in below.
    __m256i minus_count = _mm256_setzero_si256();
    __m256d holds_last = _mm256_setzero_pd();
    for (size_t k = 0; k < kSegments; ++k) {
        holds_last = _mm256_cmp_pd(c.x[k], t, _CMP_LE_OS);
        minus_count = _mm256_add_epi32(minus_count, _mm256_castpd_si256(holds_last));
    }
    holds_last = _mm256_and_pd(holds_last, _mm256_cmp_pd(t, c.x[kLastPoint], _CMP_LE_OS));
    // Elements 2 x count and 2 x count + 1: the two halves of the entry's double. The
    // permute reads only the low three bits of each.
    const __m256i low_high = _mm256_setr_epi32(0, 1, 0, 1, 0, 1, 0, 1);
    const __m256i halves = _mm256_sub_epi32(_mm256_sub_epi32(low_high, minus_count), minus_count);
    const Operands<Double4> f{
        _mm256_blendv_pd(lookUp(c.first.start, halves), c.last.start, holds_last),
        _mm256_blendv_pd(lookUp(c.first.width, halves), c.last.width, holds_last),
        _mm256_blendv_pd(lookUp(c.first.height, halves), c.last.height, holds_last),
        _mm256_blendv_pd(lookUp(c.first.base, halves), c.last.base, holds_last)};
    applyFormula(f, t, r, out);
}

template <typename Lanes>
[[gnu::target("avx2"), gnu::always_inline]] inline void stepAvx2(const Lanes& c, const float* in,
                                                                 float* out) {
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

template <typename Lanes>
[[gnu::target("avx2"), gnu::always_inline]] inline void passAvx2(const Lanes& c, const float* input,
                                                                 float* output, int32_t count) {
    constexpr int32_t kWidth = 8;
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

[[gnu::target("avx2")]] inline void processAvx2(const Curve& curve, const float* input,
                                                float* output, int32_t count) {
    if (curve.ascending) {
        SortedAvx2 c;
        for (size_t k = 0; k < kPoints; ++k) {
            splat(curve.x[k], c.x[k]);
        }
        c.first = {_mm256_loadu_pd(curve.start.data()), _mm256_loadu_pd(curve.width.data()),
                   _mm256_loadu_pd(curve.height.data()), _mm256_loadu_pd(curve.base.data())};
        splatOperands(curve, segmentEntry(kLastSegment), c.last);
        passAvx2(c, input, output, count);
    } else {
        BlendLanes<Double4> c;
        spreadCurve(curve, c);
        passAvx2(c, input, output, count);
    }
}

// ---- AVX-512F, sixteen samples a step (two vectors of eight doubles) --------------
// The samples left over take one masked step, whose masked-off lanes are neither read nor
// written. Comparisons give bit masks: the blend path selects by masked moves, the
// ascending path counts by masked adds and looks up the whole table with one permute per
// operand. (AVX-512F alone cannot turn a mask into a vector of lanes, so the generic form
// would be taken apart lane by lane.)

struct SortedAvx512 {
    std::array<Double8, kPoints> x;
    Operands<Double8> table;
};

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d shapeLanesAvx512(
    const SortedAvx512& c, __m512d r) {
    const __m512d t = _mm512_mul_pd(r, _mm512_set1_pd(kCurveScale));
    const __m512i one = _mm512_set1_epi64(1);
    __m512i index = _mm512_setzero_si512();
#pragma GCC unroll 4
    for (size_t k = 0; k < kSegments; ++k) {
        index = _mm512_mask_add_epi64(index, _mm512_cmp_pd_mask(c.x[k], t, _CMP_LE_OS), index, one);
    }
    index = _mm512_mask_add_epi64(index, _mm512_cmp_pd_mask(c.x[kLastPoint], t, _CMP_LT_OS), index,
                                  one);
    // An all-lanes mask, as in shapeAvx512 below: GCC 12 reports the plain permute as reading
    // an uninitialised value.
    constexpr __mmask8 kAll = 0xFF;
    const Operands<Double8> f{_mm512_maskz_permutexvar_pd(kAll, index, c.table.start),
                              _mm512_maskz_permutexvar_pd(kAll, index, c.table.width),
                              _mm512_maskz_permutexvar_pd(kAll, index, c.table.height),
                              _mm512_maskz_permutexvar_pd(kAll, index, c.table.base)};
    const __m512d a = _mm512_add_pd(
        _mm512_mul_pd(_mm512_div_pd(_mm512_sub_pd(t, f.start), f.width), f.height), f.base);
    return _mm512_sub_pd(_mm512_div_pd(a, _mm512_set1_pd(kCurveScale)), r);
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d shapeLanesAvx512(
    const BlendLanes<Double8>& c, __m512d r) {
    const __m512d t = _mm512_mul_pd(r, _mm512_set1_pd(kCurveScale));
    const Operands<Double8>& unshaped = c.formula[kUnshaped];
    __m512d start = unshaped.start;
    __m512d width = unshaped.width;
    __m512d height = unshaped.height;
    __m512d base = unshaped.base;
#pragma GCC unroll 4
    for (size_t k = 0; k < kSegments; ++k) {
        const __mmask8 holds = _mm512_cmp_pd_mask(c.x[k], t, _CMP_LE_OS) &
                               // The predicate is an immediate: each branch names its own, at every
                               // level of optimisation.
                               (k < kLastSegment ? _mm512_cmp_pd_mask(t, c.x[k + 1], _CMP_LT_OS)
                                                 : _mm512_cmp_pd_mask(t, c.x[k + 1], _CMP_LE_OS));
        const Operands<Double8>& s = c.formula[segmentEntry(k)];
        start = _mm512_mask_mov_pd(start, holds, s.start);
        width = _mm512_mask_mov_pd(width, holds, s.width);
        height = _mm512_mask_mov_pd(height, holds, s.height);
        base = _mm512_mask_mov_pd(base, holds, s.base);
    }
    const __m512d a =
        _mm512_add_pd(_mm512_mul_pd(_mm512_div_pd(_mm512_sub_pd(t, start), width), height), base);
    return _mm512_sub_pd(_mm512_div_pd(a, _mm512_set1_pd(kCurveScale)), r);
}

// The halves are split and joined by GCC's vector built-ins and converted with an all-lanes
// mask: GCC 12 reports its own plain AVX-512 intrinsics for these as reading an
// uninitialised value.
template <typename Lanes>
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 shapeAvx512(const Lanes& c,
                                                                         __m512 samples) {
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

template <typename Lanes>
[[gnu::target("avx512f"), gnu::always_inline]] inline void passAvx512(const Lanes& c,
                                                                      const float* input,
                                                                      float* output,
                                                                      int32_t count) {
    constexpr int32_t kWidth = 16;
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

[[gnu::target("avx512f")]] inline void processAvx512(const Curve& curve, const float* input,
                                                     float* output, int32_t count) {
    if (curve.ascending) {
        SortedAvx512 c;
        for (size_t k = 0; k < kPoints; ++k) {
            splat(curve.x[k], c.x[k]);
        }
        c.table = {_mm512_loadu_pd(curve.start.data()), _mm512_loadu_pd(curve.width.data()),
                   _mm512_loadu_pd(curve.height.data()), _mm512_loadu_pd(curve.base.data())};
        passAvx512(c, input, output, count);
    } else {
        BlendLanes<Double8> c;
        spreadCurve(curve, c);
        passAvx512(c, input, output, count);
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
