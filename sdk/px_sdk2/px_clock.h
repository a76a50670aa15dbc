// The runtime's millisecond clock and wrap-around arithmetic on it.
//
// px_clock() answers wall-clock milliseconds since the process started as a
// signed 32-bit number that wraps around after about 24.8 days. On Windows it
// is the C runtime's clock(); elsewhere it is read from the monotonic clock.
//
// A hosting process may supply its own clock (a simulated one, for scripted or
// test runs) by exporting a C function `px_host_clock_ms` returning int32_t;
// when the process has one, every plug-in reads it instead.
#pragma once

#include <cstdint>

namespace px {

int32_t px_clock();

// Signed 32-bit sum and difference with wrap-around, free of overflow.
constexpr int32_t clock_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t clock_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t clock_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The reading for `elapsed_ms` milliseconds since the process started: the low 32 bits
// taken as a signed number, so the clock turns negative after 2^31 ms and is back at 0
// after 2^32 ms, as the runtime's clock does.
constexpr int32_t clock_from_elapsed(int64_t elapsed_ms) {
    return static_cast<int32_t>(static_cast<uint32_t>(elapsed_ms));
}

}  // namespace px
