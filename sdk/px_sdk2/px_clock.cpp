#include "px_clock.h"

#ifdef _WIN32
#include <ctime>

#include "px_platform.h"
#else
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace px {
namespace {

#ifdef _WIN32

PXHostClock findHostClock() {
    return reinterpret_cast<PXHostClock>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), kHostClockSymbol)));
}

// The runtime's clock() already counts wall-clock milliseconds since process start.
int32_t platformClock() { return static_cast<int32_t>(std::clock()); }

#else

constexpr int64_t kMillisPerSecond = 1000;
constexpr int64_t kNanosPerMilli = 1000000;

PXHostClock findHostClock() {
    return reinterpret_cast<PXHostClock>(dlsym(RTLD_DEFAULT, kHostClockSymbol));
}

int64_t bootTimeMillis() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t{now.tv_sec} * kMillisPerSecond + now.tv_nsec / kNanosPerMilli;
}

// The process start in milliseconds since boot, from field 22 of /proc/self/stat;
// when that cannot be read, the moment of the first clock reading stands in.
int64_t processStartMillis() {
    unsigned long long start_ticks = 0;
    bool have_start = false;
    if (FILE* stat = std::fopen("/proc/self/stat", "r")) {
        // Skip "pid (comm) state" up to the last ')' (comm may hold spaces and ')').
        int c = 0;
        long last_paren = -1;
        for (long pos = 0; (c = std::fgetc(stat)) != EOF; ++pos) {
            if (c == ')') {
                last_paren = pos;
            }
        }
        if (last_paren >= 0 && std::fseek(stat, last_paren + 1, SEEK_SET) == 0) {
            // Fields 3 to 21 are skipped, field 22 is the start time in clock ticks.
            have_start = std::fscanf(stat,
                                     " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d "
                                     "%*d %*d %*d %*d %llu",
                                     &start_ticks) == 1;
        }
        std::fclose(stat);
    }
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    if (!have_start || ticks_per_second <= 0) {
        return bootTimeMillis();
    }
    return static_cast<int64_t>(start_ticks) * kMillisPerSecond / ticks_per_second;
}

int32_t platformClock() {
    static const int64_t start = processStartMillis();
    return clock_from_elapsed(bootTimeMillis() - start);
}

#endif

}  // namespace

int32_t px_clock() {
    // The host-supplied clock hook, not a leftover: a process that exports
    // px_host_clock_ms (our reference host, the tests, a scripted run) decides what
    // time it is, so timed behaviour is driven without real waiting. Every loaded
    // library, the shipped ones included, looks for it once, at its first reading; in
    // a host application that exports no such function nothing is found and the
    // platform clock serves.
    static const PXHostClock host_clock = findHostClock();
    return host_clock != nullptr ? host_clock() : platformClock();
}

}  // namespace px
