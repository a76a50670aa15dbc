// The millisecond clock the GUI sides time themselves with, and the hook through
// which a host may supply it.
//
// The clock is wall-clock milliseconds as a signed 32-bit number that wraps around;
// readings are compared through the wrap-around arithmetic below, never with plain
// operators. A hosting process that exports a C function of this name and type
// (for example a test host with a simulated clock) is asked for the time instead of
// the platform; the plug-ins look the name up once, in the process that loaded them.
#pragma once

#include <cstdint>

inline constexpr const char* kHostClockSymbol = "px_host_clock_ms";
using PXHostClock = int32_t (*)();

namespace px {

// Signed 32-bit sum, difference and product with wrap-around, free of overflow.
constexpr int32_t clock_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t clock_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t clock_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace px
