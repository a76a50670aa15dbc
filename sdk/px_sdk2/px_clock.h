// The runtime's millisecond clock.
//
// px_clock() answers wall-clock milliseconds since the process started as a
// signed 32-bit number that wraps around after about 24.8 days. On Windows it
// is the C runtime's clock(); elsewhere it is read from the monotonic clock.
// A hosting process may supply the clock itself (px_clock_hook.h); the
// wrap-around arithmetic on readings lives there too.
#pragma once

#include <cstdint>

#include "px_clock_hook.h"

namespace px {

int32_t px_clock();

// The reading for `elapsed_ms` milliseconds since the process started: the low 32 bits
// taken as a signed number, so the clock turns negative after 2^31 ms and is back at 0
// after 2^32 ms, as the runtime's clock does.
constexpr int32_t clock_from_elapsed(int64_t elapsed_ms) {
    return static_cast<int32_t>(static_cast<uint32_t>(elapsed_ms));
}

}  // namespace px
