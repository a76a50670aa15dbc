// The reference host's millisecond clock: the test harness's (px_test_clock.h), one clock
// for both. The program exports it as `px_host_clock_ms`, which plug-ins read in place of
// the runtime's clock, so the host decides what time it is: tests and scripted runs set
// and advance it, and nothing depends on real waiting.
#pragma once

#include <cstdint>

#include "px_test_clock.h"

namespace pxhost {

using HostClock = px::testing::Clock;

}  // namespace pxhost

extern "C" int32_t px_host_clock_ms();
