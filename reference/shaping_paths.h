// The instruction-set paths zk_4Shaping can take, narrowest first, for the tests and
// benchmarks that run each one directly.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>

#include "instruction_sets.h"
#include "shaping_reference.h"
#include "zk_4ShapingKernels.h"

namespace pxtest {

struct ShapingPath {
    const char* name;          // for test and benchmark names
    const char* instructions;  // what the processor must have
    shaping::Kernel shape;
    bool (*available)();
};

// Test reports name a path by its name.
inline void PrintTo(const ShapingPath& path, std::ostream* os) { *os << path.name; }

// The curve as the plug-in prepares it for its sample pass: widths and heights rounded to
// float.
inline shaping::Curve preparedCurve(const reference::ShapingCurve& curve) {
    std::array<float, shaping::kSegments> dx;
    std::array<float, shaping::kSegments> dy;
    for (size_t k = 0; k < shaping::kSegments; ++k) {
        dx[k] = curve.x[k + 1] - curve.x[k];
        dy[k] = curve.y[k + 1] - curve.y[k];
    }
    return shaping::makeCurve(curve.x, curve.y, dx, dy);
}

inline constexpr ShapingPath kShapingPaths[] = {
    {"Sse2", "SSE2", &shaping::processSse2, &alwaysAvailable},
    {"Avx2", "AVX2", &shaping::processAvx2, &hasAvx2},
    {"Avx512", "AVX-512F", &shaping::processAvx512, &hasAvx512},
};

}  // namespace pxtest
