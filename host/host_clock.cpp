#include "host_clock.h"

#include <atomic>
#include <type_traits>

#include "px_clock_hook.h"

namespace pxhost {
namespace {
// Set by the user-interface side, read by any module on either side: an atomic, so a
// module reading it on its audio thread sees a whole value and no race.
std::atomic<int32_t> now_ms{0};
}  // namespace

int32_t HostClock::now() { return now_ms.load(std::memory_order_relaxed); }
void HostClock::set(int32_t ms) { now_ms.store(ms, std::memory_order_relaxed); }
void HostClock::advance(int32_t ms) {
    int32_t seen = now_ms.load(std::memory_order_relaxed);
    while (
        !now_ms.compare_exchange_weak(seen, px::clock_add(seen, ms), std::memory_order_relaxed)) {
    }
}

}  // namespace pxhost

// Exported under kHostClockSymbol, for the plug-ins to find.
extern "C" int32_t px_host_clock_ms() { return pxhost::HostClock::now(); }
static_assert(std::is_same_v<decltype(&px_host_clock_ms), PXHostClock>);
