#include "px_test_clock.h"

#include <atomic>
#include <type_traits>

#include "px_clock_hook.h"

namespace px::testing {
namespace {
// A module may read the time on another thread than the test's: a whole value, no race.
std::atomic<int32_t> now_ms{0};
}  // namespace

int32_t Clock::now() { return now_ms.load(std::memory_order_relaxed); }
void Clock::set(int32_t ms) { now_ms.store(ms, std::memory_order_relaxed); }
void Clock::advance(int32_t ms) {
    int32_t seen = now_ms.load(std::memory_order_relaxed);
    while (!now_ms.compare_exchange_weak(seen, clock_add(seen, ms), std::memory_order_relaxed)) {
    }
}

}  // namespace px::testing

// The hook the plug-ins look up in the process that loaded them (the test program exports
// it: see the target PxSdk2::testing).
extern "C" __attribute__((visibility("default"))) int32_t px_host_clock_ms() {
    return px::testing::Clock::now();
}
static_assert(std::is_same_v<decltype(&px_host_clock_ms), PXHostClock>);
