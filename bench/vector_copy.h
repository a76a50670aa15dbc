// A plain copy loop at the widest vector width the processor has: the hardware bound of
// routines that read and write each sample once. glibc's memcpy moves large blocks with a
// string instruction that is slower on some processors, which would flatter every ratio
// against it.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace pxbench {

using Copy = void (*)(const float* from, float* to, int32_t count);

// Each version keeps GCC's loop distribution off, which would turn its loop back into a
// call of memcpy.
[[gnu::optimize("no-tree-loop-distribute-patterns")]] inline void copySse2(const float* from,
                                                                           float* to,
                                                                           int32_t count) {
    constexpr int32_t kWidth = 4;
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        _mm_storeu_ps(to + p, _mm_loadu_ps(from + p));
    }
    for (; p < count; ++p) {
        to[p] = from[p];
    }
}

[[gnu::target("avx2"), gnu::optimize("no-tree-loop-distribute-patterns")]] inline void copyAvx2(
    const float* from, float* to, int32_t count) {
    constexpr int32_t kWidth = 8;
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        _mm256_storeu_ps(to + p, _mm256_loadu_ps(from + p));
    }
    for (; p < count; ++p) {
        to[p] = from[p];
    }
}

[[gnu::target("avx512f"), gnu::optimize("no-tree-loop-distribute-patterns")]] inline void
copyAvx512(const float* from, float* to, int32_t count) {
    constexpr int32_t kWidth = 16;
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        _mm512_storeu_ps(to + p, _mm512_loadu_ps(from + p));
    }
    if (count > p) {
        const auto rest = static_cast<__mmask16>((1u << (count - p)) - 1u);
        _mm512_mask_storeu_ps(to + p, rest, _mm512_maskz_loadu_ps(rest, from + p));
    }
}

inline Copy widestCopy() {
    if (__builtin_cpu_supports("avx512f")) {
        return &copyAvx512;
    }
    if (__builtin_cpu_supports("avx2")) {
        return &copyAvx2;
    }
    return &copySse2;
}

}  // namespace pxbench
