// The reference host's millisecond clock.
//
// The host exports `px_host_clock_ms`, which plug-ins read in place of the
// runtime's clock, so the host decides what time it is: tests and scripted
// runs set and advance it, and nothing depends on real waiting.
#pragma once

#include <cstdint>

namespace pxhost {

class HostClock {
public:
    static int32_t now();
    static void set(int32_t ms);
    // Advances with signed 32-bit wrap-around.
    static void advance(int32_t ms);
};

}  // namespace pxhost

extern "C" int32_t px_host_clock_ms();
