// KERNEL32: the time of day, the tick count, the performance counter and sleeping, from the
// host system's real clocks, as a Linux build of the same module reads them.
#include <time.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "win32_runtime.h"

namespace pxhost::win32 {
namespace {

// A FILETIME counts 100 ns intervals since 1601-01-01 UTC, 11644473600 s before 1970.
constexpr uint64_t kFileTimeUnitsPerSecond = 10'000'000;
constexpr uint64_t kNanosecondsPerFileTimeUnit = 100;
constexpr uint64_t kSecondsFrom1601To1970 = 11'644'473'600;
// The performance counter ticks in the same 100 ns units (Windows 10's usual 10 MHz).
constexpr int64_t kPerformanceFrequency = kFileTimeUnitsPerSecond;
constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr uint32_t kSleptFully = 0;  // SleepEx: the time elapsed, no queued call ended it

struct FileTime {
    uint32_t low;
    uint32_t high;
};

uint64_t nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * kNanosecondsPerSecond +
           static_cast<uint64_t>(now.tv_nsec);
}

PX_WINAPI void GetSystemTimeAsFileTime(FileTime* time) {
    const uint64_t units = nanoseconds(CLOCK_REALTIME) / kNanosecondsPerFileTimeUnit +
                           kSecondsFrom1601To1970 * kFileTimeUnitsPerSecond;
    time->low = static_cast<uint32_t>(units);
    time->high = static_cast<uint32_t>(units >> 32);
}

// Windows 8's precise variant: this host's system time is precise already.
PX_WINAPI void GetSystemTimePreciseAsFileTime(FileTime* time) { GetSystemTimeAsFileTime(time); }

PX_WINAPI uint64_t GetTickCount64() {
    return nanoseconds(CLOCK_MONOTONIC) / kNanosecondsPerMillisecond;
}

// Wraps around after 49.7 days, as on Windows.
PX_WINAPI uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }

PX_WINAPI Bool QueryPerformanceCounter(int64_t* count) {
    *count = static_cast<int64_t>(nanoseconds(CLOCK_MONOTONIC) / kNanosecondsPerFileTimeUnit);
    return kTrue;
}

PX_WINAPI Bool QueryPerformanceFrequency(int64_t* frequency) {
    *frequency = kPerformanceFrequency;
    return kTrue;
}

PX_WINAPI void Sleep(uint32_t milliseconds) {
    const WatchedCall watched("Sleep", pxrt::CallKind::kSleep, __builtin_return_address(0),
                              __builtin_dwarf_cfa());
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// No asynchronous calls are ever queued here, so an alertable sleep is a plain one.
PX_WINAPI uint32_t SleepEx(uint32_t milliseconds, Bool /*alertable*/) {
    const WatchedCall watched("SleepEx", pxrt::CallKind::kSleep, __builtin_return_address(0),
                              __builtin_dwarf_cfa());
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return kSleptFully;
}

const Export kTable[] = {
    {"GetSystemTimeAsFileTime", reinterpret_cast<void*>(&GetSystemTimeAsFileTime)},
    {"GetSystemTimePreciseAsFileTime", reinterpret_cast<void*>(&GetSystemTimePreciseAsFileTime)},
    {"GetTickCount", reinterpret_cast<void*>(&GetTickCount)},
    {"GetTickCount64", reinterpret_cast<void*>(&GetTickCount64)},
    {"QueryPerformanceCounter", reinterpret_cast<void*>(&QueryPerformanceCounter)},
    {"QueryPerformanceFrequency", reinterpret_cast<void*>(&QueryPerformanceFrequency)},
    {"Sleep", reinterpret_cast<void*>(&Sleep)},
    {"SleepEx", reinterpret_cast<void*>(&SleepEx)},
};

}  // namespace

extern const std::span<const Export> kKernel32Time{kTable};

}  // namespace pxhost::win32
