// Mid/side to left/right: left = mid + side, right = mid - side.
#pragma once

#include <array>
#include <cstdint>

#include "MatrixModule.h"

struct MidSideDecode {
    static constexpr std::array<const char*, 4> kPinNames{"Mid", "Side", "Left", "Right"};

    static void process(const float* mid, const float* side, float* left, float* right,
                        int32_t count) {
        for (int32_t p = 0; p < count; ++p) {
            const float a = mid[p];
            const float b = side[p];
            left[p] = a + b;
            right[p] = a - b;
        }
    }
};

class Module final : public MatrixModule<MidSideDecode> {
public:
    using MatrixModule::MatrixModule;

    static constexpr const char* kName = "ZK_Mid/SideToStereo-A";
    static constexpr const char* kAbout =
        "by qen\n\ninputs mid/side, outputs stereo\n\nAssembler version\n\nv 1.0";
};
