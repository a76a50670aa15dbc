// Interleaved frames, as sound files hold them, against the block buffers of channels:
// the copies between them, with the usual strides as constants so the loops vectorise,
// and the scan for samples that are not finite.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace pxcli {

// [any] Calls `body` with the stride as a compile-time constant for one and two channels.
template <typename Body>
void withStride(size_t stride, Body body) {
    switch (stride) {
    case 1:
        body(std::integral_constant<size_t, 1>{});
        break;
    case 2:
        body(std::integral_constant<size_t, 2>{});
        break;
    default:
        body(stride);
        break;
    }
}

// [any] Channel `channel` of `count` frames of `channels` channels into `buffer`.
inline void copyChannelOut(const float* frames, size_t channels, size_t channel, float* buffer,
                           size_t count) {
    withStride(channels, [&](auto stride) {
        for (size_t f = 0; f < count; ++f) {
            buffer[f] = frames[f * stride + channel];
        }
    });
}

// [any] `count` samples of `buffer` into channel `channel` of frames of `channels` channels.
inline void copyChannelIn(const float* buffer, float* frames, size_t channels, size_t channel,
                          size_t count) {
    withStride(channels, [&](auto stride) {
        for (size_t f = 0; f < count; ++f) {
            frames[f * stride + channel] = buffer[f];
        }
    });
}

// [any] Whether any sample is NaN or infinite (all exponent bits set), without a branch per
// sample, so the common case costs one pass.
inline bool anyNonFinite(const float* samples, size_t count) {
    constexpr uint32_t kExponentBits = 0x7F800000u;
    uint32_t found = 0;
    for (size_t i = 0; i < count; ++i) {
        found |= (std::bit_cast<uint32_t>(samples[i]) & kExponentBits) == kExponentBits ? 1u : 0u;
    }
    return found != 0;
}

}  // namespace pxcli
