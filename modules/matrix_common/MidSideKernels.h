// The single pass of the mid/side modules over a stretch, one version per instruction set,
// and the choice of the widest version this processor runs.
//
// Every version loads both inputs of a vector of positions before it stores either output
// of them, so the host may give an output the same buffer as an input. Loads and stores
// are unaligned: a stretch may start at any sample of the host's buffers. Positions left
// over after the last whole vector go through the single-float form of the same Op, so
// every version gives the same bits for any start and any count (none for count <= 0).
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace midside {

using Kernel = void (*)(const float* in1, const float* in2, float* out1, float* out2,
                        int32_t count);

template <typename Op>
[[gnu::always_inline]] inline void processTail(const float* in1, const float* in2, float* out1,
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
    processTail<Op>(in1, in2, out1, out2, p, count);
}

// AVX2, eight positions a step; only called where the processor has it.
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
    processTail<Op>(in1, in2, out1, out2, p, count);
}

// The widest version this processor runs. The processor is asked directly, so the answer
// holds even before the runtime's own start-up code has asked it.
template <typename Op>
Kernel widestKernel() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &processAvx2<Op> : &processSse2<Op>;
}

}  // namespace midside
