// Whether this processor runs an instruction-set path, for the lists of paths.
#pragma once

namespace pxtest {

inline bool alwaysAvailable() { return true; }
inline bool hasAvx2() { return __builtin_cpu_supports("avx2") != 0; }
inline bool hasAvx512() { return __builtin_cpu_supports("avx512f") != 0; }

}  // namespace pxtest
