// The single pass of the mid/side modules over a stretch, one version per instruction set,
// and the choice of the widest version this processor runs.
//
// Every version loads both inputs of a vector of positions before it stores either output
// of them, so the host may give an output the same buffer as an input. Loads and stores
// are unaligned: a stretch may start at any sample of the host's buffers. No version reads
// or writes a sample outside the stretch, and none does anything for count <= 0.
//
// All versions give the same bits: each lane does what the single-float form does (see
// MidSideOps.h). The one freedom left is IEEE 754's: with NaN in both inputs, a sum carries
// either input's NaN, as the compiler orders the operands of an addition.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace midside {

using Kernel = void (*)(const float* in1, const float* in2, float* out1, float* out2,
                        int32_t count);

// Positions p to count - 1, one at a time: what is left after the last whole vector.
template <typename Op>
[[gnu::always_inline]] inline void processRest(const float* in1, const float* in2, float* out1,
                                               float* out2, int32_t p, int32_t count) {
    for (; p < count; ++p) {
        const float a = in1[p];
        const float b = in2[p];
        float o1;
        float o2;
        Op::apply(a, b, o1, o2);
        out1[p] = o1;
        out2[p] = o2;
    }
}

// SSE2, four positions a step: the baseline of every build, the 32-bit ones included.
template <typename Op>
void processSse2(const float* in1, const float* in2, float* out1, float* out2, int32_t count) {
    constexpr int32_t kWidth = 4;
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        const __m128 a = _mm_loadu_ps(in1 + p);
        const __m128 b = _mm_loadu_ps(in2 + p);
        __m128 o1;
        __m128 o2;
        Op::apply(a, b, o1, o2);
        _mm_storeu_ps(out1 + p, o1);
        _mm_storeu_ps(out2 + p, o2);
    }
    processRest<Op>(in1, in2, out1, out2, p, count);
}

// AVX2, eight positions a step.
template <typename Op>
[[gnu::target("avx2")]] void processAvx2(const float* in1, const float* in2, float* out1,
                                         float* out2, int32_t count) {
    constexpr int32_t kWidth = 8;
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        const __m256 a = _mm256_loadu_ps(in1 + p);
        const __m256 b = _mm256_loadu_ps(in2 + p);
        __m256 o1;
        __m256 o2;
        Op::apply(a, b, o1, o2);
        _mm256_storeu_ps(out1 + p, o1);
        _mm256_storeu_ps(out2 + p, o2);
    }
    processRest<Op>(in1, in2, out1, out2, p, count);
}

// AVX-512, sixteen positions a step; the positions left over take one masked step, whose
// masked-off lanes are neither read nor written.
template <typename Op>
[[gnu::target("avx512f")]] void processAvx512(const float* in1, const float* in2, float* out1,
                                              float* out2, int32_t count) {
    constexpr int32_t kWidth = 16;
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        const __m512 a = _mm512_loadu_ps(in1 + p);
        const __m512 b = _mm512_loadu_ps(in2 + p);
        __m512 o1;
        __m512 o2;
        Op::apply(a, b, o1, o2);
        _mm512_storeu_ps(out1 + p, o1);
        _mm512_storeu_ps(out2 + p, o2);
    }
    if (count > p) {
        const auto rest = static_cast<__mmask16>((1u << (count - p)) - 1u);
        const __m512 a = _mm512_maskz_loadu_ps(rest, in1 + p);
        const __m512 b = _mm512_maskz_loadu_ps(rest, in2 + p);
        __m512 o1;
        __m512 o2;
        Op::apply(a, b, o1, o2);
        _mm512_mask_storeu_ps(out1 + p, rest, o1);
        _mm512_mask_storeu_ps(out2 + p, rest, o2);
    }
}

// The widest version this processor and its operating system support. Safe to call while
// the library is still being loaded: __builtin_cpu_init asks the processor itself if the
// runtime has not done so yet.
template <typename Op>
Kernel widestKernel() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) {
        return &processAvx512<Op>;
    }
    if (__builtin_cpu_supports("avx2")) {
        return &processAvx2<Op>;
    }
    return &processSse2<Op>;
}

}  // namespace midside
