// Two double divisions a sample at the widest vector width the processor has: the bound of
// four-segment shaping, which must make both of its divisions (by the segment's width, then
// by 10) in double, so that neither can become a multiplication. Here the two are
// independent of each other and of every other sample, so the loop runs at the divider's
// throughput: samples widened to double, each divided by both, the quotients' difference
// narrowed and stored.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace pxbench {

using Divide = void (*)(const float* input, float* output, int32_t count);

// The divisors of shaping's default soft knee: a segment 5 wide, and the curve's scale.
inline constexpr double kSegmentWidth = 5.0;
inline constexpr double kScale = 10.0;

inline float divideOne(float sample) {
    const double d = sample;
    return static_cast<float>(d / kSegmentWidth - d / kScale);
}

inline void divideSse2(const float* input, float* output, int32_t count) {
    constexpr int32_t kWidth = 2;
    const __m128d width = _mm_set1_pd(kSegmentWidth);
    const __m128d scale = _mm_set1_pd(kScale);
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        const __m128d d = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(
            reinterpret_cast<const double*>(input + p))));  // two floats in the low half
        const __m128 q = _mm_cvtpd_ps(_mm_sub_pd(_mm_div_pd(d, width), _mm_div_pd(d, scale)));
        _mm_store_sd(reinterpret_cast<double*>(output + p), _mm_castps_pd(q));
    }
    for (; p < count; ++p) {
        output[p] = divideOne(input[p]);
    }
}

[[gnu::target("avx2")]] inline void divideAvx2(const float* input, float* output, int32_t count) {
    constexpr int32_t kWidth = 4;
    const __m256d width = _mm256_set1_pd(kSegmentWidth);
    const __m256d scale = _mm256_set1_pd(kScale);
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        const __m256d d = _mm256_cvtps_pd(_mm_loadu_ps(input + p));
        _mm_storeu_ps(output + p, _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_div_pd(d, width),
                                                                _mm256_div_pd(d, scale))));
    }
    for (; p < count; ++p) {
        output[p] = divideOne(input[p]);
    }
}

// Converted with an all-lanes mask, as the shaping kernel does: GCC 12 reports its plain
// AVX-512 conversions as reading an uninitialised value.
[[gnu::target("avx512f")]] inline void divideAvx512(const float* input, float* output,
                                                    int32_t count) {
    constexpr int32_t kWidth = 8;
    constexpr __mmask8 kAll = 0xFF;
    const __m512d width = _mm512_set1_pd(kSegmentWidth);
    const __m512d scale = _mm512_set1_pd(kScale);
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        const __m512d d = _mm512_maskz_cvtps_pd(kAll, _mm256_loadu_ps(input + p));
        const __m512d q = _mm512_sub_pd(_mm512_div_pd(d, width), _mm512_div_pd(d, scale));
        _mm256_storeu_ps(output + p, _mm512_maskz_cvtpd_ps(kAll, q));
    }
    for (; p < count; ++p) {
        output[p] = divideOne(input[p]);
    }
}

inline Divide widestDivide() {
    if (__builtin_cpu_supports("avx512f")) {
        return &divideAvx512;
    }
    if (__builtin_cpu_supports("avx2")) {
        return &divideAvx2;
    }
    return &divideSse2;
}

}  // namespace pxbench
