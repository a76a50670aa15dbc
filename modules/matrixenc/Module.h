// Left/right to mid/side: mid = (left + right) x 0.50134593, side = left - right.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "MatrixModule.h"

struct MidSideEncode {
    static constexpr std::array<const char*, 4> kPinNames{"Left", "Right", "Mid", "Side"};
    // Not 0.5: the float with bits 0x3F005835.
    static constexpr float kMidGain = std::bit_cast<float>(0x3F005835u);

    static void process(const float* left, const float* right, float* mid, float* side,
                        int32_t count) {
        for (int32_t p = 0; p < count; ++p) {
            const float a = left[p];
            const float b = right[p];
            const float sum = a + b;  // rounded to float before the gain
            mid[p] = sum * kMidGain;
            side[p] = a - b;
        }
    }
};

class Module final : public MatrixModule<MidSideEncode> {
public:
    using MatrixModule::MatrixModule;

    static constexpr const char* kName = "ZK_StereoToMid/Side-A";
    static constexpr const char* kAbout =
        "by qen\n\ninputs stereo, outputs mid/side\n\n\n\nAssembly version\n\nv 1.0";
};
