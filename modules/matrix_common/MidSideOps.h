// The per-position arithmetic of the mid/side modules.
//
// Written once for a single float and for GCC vector types (__m128, __m256): every lane
// performs the same float operations in the same order as the single-float form, so all
// widths give the same bits. Each operation is rounded to float; the project compiles with
// -ffp-contract=off, so no multiply-add is ever fused.
#pragma once

#include <bit>

namespace midside {

// Mid/side to left/right: left = mid + side, right = mid - side.
struct DecodeOp {
    template <typename V>
    [[gnu::always_inline]] static inline void apply(const V& mid, const V& side, V& left,
                                                    V& right) {
        left = mid + side;
        right = mid - side;
    }
};

// Left/right to mid/side: mid = (left + right) x 0.50134593, side = left - right.
struct EncodeOp {
    // Not 0.5: the float with bits 0x3F005835.
    static constexpr float kMidGain = std::bit_cast<float>(0x3F005835u);

    template <typename V>
    [[gnu::always_inline]] static inline void apply(const V& left, const V& right, V& mid,
                                                    V& side) {
        const V sum = left + right;  // rounded to float before the gain
        mid = sum * kMidGain;
        side = left - right;
    }
};

}  // namespace midside
