// Left/right to mid/side: mid = (left + right) x 0.50134593, side = left - right.
#pragma once

#include <array>

#include "MatrixModule.h"
#include "MidSideOps.h"

// Gives MatrixModule the encode arithmetic and its pin names; block processing and sleeping come
// from there.
struct MidSideEncode {
    // Swapping the first two names would flip the sign of side: left 1, right 0.5 gives 0.5.
    static constexpr std::array<const char*, 4> kPinNames{"Left", "Right", "Mid", "Side"};

    using Op = midside::EncodeOp;
};

class Module final : public MatrixModule<MidSideEncode> {
public:
    using MatrixModule::MatrixModule;

    static constexpr const char* kName = "ZK_StereoToMid/Side-A";
    static constexpr const char* kAbout =
        "by qen\n\ninputs stereo, outputs mid/side\n\n\n\nAssembly version\n\nv 1.0";
};
