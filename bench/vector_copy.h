// A plain copy loop at the widest vector width the processor has: the hardware bound of
// routines that read and write each sample once. glibc's memcpy moves large blocks with a
// string instruction that is slower on some processors, which would flatter every ratio
// against it.
//
// Like the routines it bounds, one loop moves all its buffers a vector at a time, so that
// every stream is in flight at once (two buffers to two, as mid/side, or one to one).
#pragma once

#include <immintrin.h>

#include <array>
#include <cstdint>

namespace pxbench {

template <size_t kBuffers>
struct CopyStreams {
    std::array<const float*, kBuffers> from;
    std::array<float*, kBuffers> to;
};

template <size_t kBuffers>
using Copy = void (*)(const CopyStreams<kBuffers>& streams, int32_t count);

// Each version keeps GCC's loop distribution off, which would turn its loop back into
// calls of memcpy.
template <size_t kBuffers>
[[gnu::optimize("no-tree-loop-distribute-patterns")]] void copySse2(const CopyStreams<kBuffers>& s,
                                                                    int32_t count) {
    constexpr int32_t kWidth = 4;
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        for (size_t k = 0; k < kBuffers; ++k) {
            _mm_storeu_ps(s.to[k] + p, _mm_loadu_ps(s.from[k] + p));
        }
    }
    for (; p < count; ++p) {
        for (size_t k = 0; k < kBuffers; ++k) {
            s.to[k][p] = s.from[k][p];
        }
    }
}

template <size_t kBuffers>
[[gnu::target("avx2"), gnu::optimize("no-tree-loop-distribute-patterns")]] void copyAvx2(
    const CopyStreams<kBuffers>& streams, int32_t count) {
    const CopyStreams<kBuffers> s = streams;  // a copy no store can alias
    constexpr int32_t kWidth = 8;
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        for (size_t k = 0; k < kBuffers; ++k) {
            _mm256_storeu_ps(s.to[k] + p, _mm256_loadu_ps(s.from[k] + p));
        }
    }
    for (; p < count; ++p) {
        for (size_t k = 0; k < kBuffers; ++k) {
            s.to[k][p] = s.from[k][p];
        }
    }
}

template <size_t kBuffers>
[[gnu::target("avx512f"), gnu::optimize("no-tree-loop-distribute-patterns")]] void copyAvx512(
    const CopyStreams<kBuffers>& streams, int32_t count) {
    const CopyStreams<kBuffers> s = streams;  // a copy no store can alias
    constexpr int32_t kWidth = 16;
    int32_t p = 0;
    for (; count - p >= kWidth; p += kWidth) {
        for (size_t k = 0; k < kBuffers; ++k) {
            _mm512_storeu_ps(s.to[k] + p, _mm512_loadu_ps(s.from[k] + p));
        }
    }
    if (count > p) {
        const auto rest = static_cast<__mmask16>((1u << (count - p)) - 1u);
        for (size_t k = 0; k < kBuffers; ++k) {
            _mm512_mask_storeu_ps(s.to[k] + p, rest, _mm512_maskz_loadu_ps(rest, s.from[k] + p));
        }
    }
}

template <size_t kBuffers>
Copy<kBuffers> widestCopy() {
    if (__builtin_cpu_supports("avx512f")) {
        return &copyAvx512<kBuffers>;
    }
    if (__builtin_cpu_supports("avx2")) {
        return &copyAvx2<kBuffers>;
    }
    return &copySse2<kBuffers>;
}

}  // namespace pxbench
