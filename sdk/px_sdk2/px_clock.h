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

}  // namespace px
