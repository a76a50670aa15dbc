// The instruction-set paths the mid/side plug-ins can take, narrowest first, for the tests
// and benchmarks that run each one directly.
#pragma once

#include <ostream>

#include "MidSideKernels.h"
#include "MidSideOps.h"
#include "instruction_sets.h"

namespace pxtest {

struct MidSidePath {
    const char* name;          // for test and benchmark names
    const char* instructions;  // what the processor must have
    midside::Kernel decode;
    midside::Kernel encode;
    bool (*available)();
};

// Test reports name a path by its name.
inline void PrintTo(const MidSidePath& path, std::ostream* os) { *os << path.name; }

inline constexpr MidSidePath kMidSidePaths[] = {
    {"Sse2", "SSE2", &midside::processSse2<midside::DecodeOp>,
     &midside::processSse2<midside::EncodeOp>, &alwaysAvailable},
    {"Avx2", "AVX2", &midside::processAvx2<midside::DecodeOp>,
     &midside::processAvx2<midside::EncodeOp>, &hasAvx2},
    {"Avx512", "AVX-512F", &midside::processAvx512<midside::DecodeOp>,
     &midside::processAvx512<midside::EncodeOp>, &hasAvx512},
};

}  // namespace pxtest
