// What every command plays at unless told otherwise, and the bounds of what --block and
// --rate accept: one engine, one set of defaults.
#pragma once

#include <cstdint>

namespace pxcli {

inline constexpr int64_t kDefaultBlock = 512;
inline constexpr int64_t kMaxBlock = 1 << 20;
inline constexpr double kDefaultRate = 48000.0;
inline constexpr double kMinRate = 1.0;
inline constexpr double kMaxRate = 768000.0;

}  // namespace pxcli
