#include "host_clock.h"

#include <type_traits>

#include "px_clock_hook.h"

namespace pxhost {
namespace {
int32_t now_ms = 0;
}

int32_t HostClock::now() { return now_ms; }
void HostClock::set(int32_t ms) { now_ms = ms; }
void HostClock::advance(int32_t ms) { now_ms = px::clock_add(now_ms, ms); }

}  // namespace pxhost

// Exported under kHostClockSymbol, for the plug-ins to find.
extern "C" int32_t px_host_clock_ms() { return pxhost::HostClock::now(); }
static_assert(std::is_same_v<decltype(&px_host_clock_ms), PXHostClock>);
