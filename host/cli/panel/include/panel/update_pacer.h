// Values reach the page as they change, but no more often than a page can show them:
// changes that come closer together are coalesced into the next update, and the last
// change is never lost. Time is given by the caller, so tests drive it.
#pragma once

#include <cstdint>
#include <optional>

namespace pxcli {

// At most 30 updates a second.
inline constexpr int64_t kMinUpdateIntervalMs = 34;

class UpdatePacer {
public:
    explicit UpdatePacer(int64_t interval_ms = kMinUpdateIntervalMs) : m_interval(interval_ms) {}
    // Whether to send now, given whether the values changed since the last look.
    bool due(int64_t now_ms, bool changed);

private:
    int64_t m_interval;
    bool m_pending = false;
    std::optional<int64_t> m_last_sent;
};

}  // namespace pxcli
