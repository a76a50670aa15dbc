// The millisecond clock of a test process: every plug-in the test loads reads it in place
// of the platform's clock, so a test sets and advances time instead of waiting for it.
#pragma once

#include <cstdint>

namespace px::testing {

// [test thread] Starts at 0; wraps around as a signed 32-bit count, as the plug-ins'
// clock does.
class Clock {
public:
    static int32_t now();
    static void set(int32_t ms);
    static void advance(int32_t ms);
};

}  // namespace px::testing
