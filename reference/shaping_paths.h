// The instruction-set paths zk_4Shaping can take, narrowest first, for the tests and
// benchmarks that run each one directly.
#pragma once

#include <ostream>

#include "instruction_sets.h"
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

inline constexpr ShapingPath kShapingPaths[] = {
    {"Sse2", "SSE2", &shaping::processSse2, &alwaysAvailable},
    {"Avx2", "AVX2", &shaping::processAvx2, &hasAvx2},
    {"Avx512", "AVX-512F", &shaping::processAvx512, &hasAvx512},
};

}  // namespace pxtest
