// A progress line on standard error for long jobs: only on a terminal, only once the job
// has run for a while, and never when the caller asks for quiet.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace pxcli {

class Progress {
public:
    // `total` work units, 0 when unknown (then only the amount done is shown); `quiet`
    // (the command's -q) draws nothing.
    Progress(std::string label, uint64_t total, bool quiet);
    ~Progress();  // clears the line
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(uint64_t done);
    // Clears the line, before a result is printed in its place.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    std::string m_label;
    uint64_t m_total;
    bool m_enabled;
    Clock::time_point m_start;
    Clock::time_point m_last_drawn;
    size_t m_drawn_width = 0;
};

}  // namespace pxcli
