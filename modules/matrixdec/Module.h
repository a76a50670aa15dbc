// Mid/side to left/right: left = mid + side, right = mid - side.
#pragma once

#include <array>

#include "MatrixModule.h"
#include "MidSideOps.h"

// Plugs pin names and the sum and difference arithmetic into MatrixModule, which does the
// processing.
struct MidSideDecode {
    // The order is fixed: MatrixModule makes entries 0 and 1 inputs, 2 and 3 outputs.
    static constexpr std::array<const char*, 4> kPinNames{"Mid", "Side", "Left", "Right"};

    using Op = midside::DecodeOp;
};

class Module final : public MatrixModule<MidSideDecode> {
public:
    using MatrixModule::MatrixModule;

    static constexpr const char* kName = "ZK_Mid/SideToStereo-A";
    static constexpr const char* kAbout =
        "by qen\n\ninputs mid/side, outputs stereo\n\nAssembler version\n\nv 1.0";
};
