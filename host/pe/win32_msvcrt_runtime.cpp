// msvcrt: the runtime's start-up helpers, locale, and clock().
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32_runtime.h"

namespace pxhost::win32 {
namespace {

using Initialiser = void (*)();
using HostClock = int32_t (*)();
constexpr const char* kHostClockSymbol = "px_host_clock_ms";
constexpr int kRuntimeErrorStatus = 255;
constexpr int kLocaleCategoryLast = 5;  // LC_ALL 0 to LC_TIME 5
constexpr char kNoValue = CHAR_MAX;

// Taken while the host starts, which stands in for the start of the process.
const auto process_start = std::chrono::steady_clock::now();

// The runtime's locale record: the "C" locale's values.
struct WinLconv {
    const char* decimal_point;
    const char* thousands_sep;
    const char* grouping;
    const char* int_curr_symbol;
    const char* currency_symbol;
    const char* mon_decimal_point;
    const char* mon_thousands_sep;
    const char* mon_grouping;
    const char* positive_sign;
    const char* negative_sign;
    char int_frac_digits;
    char frac_digits;
    char p_cs_precedes;
    char p_sep_by_space;
    char n_cs_precedes;
    char n_sep_by_space;
    char p_sign_posn;
    char n_sign_posn;
};
WinLconv c_locale{".",      "",       "",       "",       "",       "",
                  "",       "",       "",       "",       kNoValue, kNoValue,
                  kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue};

int32_t mb_cur_max = 1;

void msvcrt_initterm(Initialiser* begin, Initialiser* end) {
    for (Initialiser* entry = begin; entry < end; ++entry) {
        if (*entry != nullptr) {
            (*entry)();
        }
    }
}

[[noreturn]] void msvcrt_amsg_exit(int code) {
    std::fprintf(stderr, "pxhost: the C runtime of a loaded library stopped (runtime error %d)\n",
                 code);
    std::fflush(stderr);
    _exit(kRuntimeErrorStatus);
}

// The runtime's internal locks: one thread, nothing to exclude.
void msvcrt_lock(int /*lock*/) {
    const WatchedCall watched("_lock", pxrt::CallKind::kLock, __builtin_return_address(0),
                              __builtin_dwarf_cfa());
}
void msvcrt_unlock(int /*lock*/) {}

[[noreturn]] void msvcrt_abort() { std::abort(); }

// Milliseconds since the process started (the runtime's CLOCKS_PER_SEC is 1000). When the
// host program exports its own clock, that clock answers, as it does for Linux plug-ins.
int32_t msvcrt_clock() {
    static const auto host_clock = reinterpret_cast<HostClock>(hostExport(kHostClockSymbol));
    if (host_clock != nullptr) {
        return host_clock();
    }
    const auto elapsed = std::chrono::steady_clock::now() - process_start;
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Only the "C" locale exists here.
const char* msvcrt_setlocale(int category, const char* locale) {
    if (category < 0 || category > kLocaleCategoryLast) {
        return nullptr;
    }
    if (locale == nullptr || locale[0] == '\0' || std::strcmp(locale, "C") == 0) {
        return "C";
    }
    return nullptr;
}

WinLconv* msvcrt_localeconv() { return &c_locale; }

const Export kTable[] = {
    {"_initterm", reinterpret_cast<void*>(&msvcrt_initterm)},
    {"_amsg_exit", reinterpret_cast<void*>(&msvcrt_amsg_exit)},
    {"_lock", reinterpret_cast<void*>(&msvcrt_lock)},
    {"_unlock", reinterpret_cast<void*>(&msvcrt_unlock)},
    {"abort", reinterpret_cast<void*>(&msvcrt_abort)},
    {"clock", reinterpret_cast<void*>(&msvcrt_clock)},
    {"setlocale", reinterpret_cast<void*>(&msvcrt_setlocale)},
    {"localeconv", reinterpret_cast<void*>(&msvcrt_localeconv)},
    {"__mb_cur_max", &mb_cur_max},
};

}  // namespace

extern const std::span<const Export> kMsvcrtRuntime{kTable};

}  // namespace pxhost::win32
