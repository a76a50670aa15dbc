/*
 * Keeps one status line on standard error up to date by returning to its start with "\r" and
 * overwriting it. The caller passes update() the running total of work done, not an increment, and
 * may call it often because the time checks drop calls that come too soon. finish() blanks the
 * line, and the destructor calls it as well, so the line also goes when an exception unwinds the
 * stack.
 */
#include "text/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace pxcli {
namespace {
// Short jobs stay silent; longer ones redraw a few times a second.
constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
constexpr int kPercent = 100;

std::string minutesSeconds(double seconds) {
    // Adding a half rounds to the nearest second, and minutes run past 60: 59.6 gives "1:00" and
    // 3725 gives "62:05".
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}
}  // namespace

Progress::Progress(std::string label, uint64_t total, bool quiet)
    : m_label(std::move(label)),
      m_total(total),
      m_enabled(!quiet && isatty(STDERR_FILENO) == 1),
      m_start(Clock::now()),
      m_last_drawn(m_start) {}

Progress::~Progress() { finish(); }

void Progress::update(uint64_t done) {
    if (!m_enabled) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - m_start < kQuietStart || now - m_last_drawn < kRedrawEvery) {
        return;
    }
    m_last_drawn = now;
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    std::string line = m_label + ": ";
    // Zero done would make the fraction 0 and the estimate a division by it. With 30 of 120 units
    // after 10 s the fraction is 0.25, so 10 / 0.25 - 10 = 30 s are left.
    if (m_total > 0 && done > 0) {
        const double fraction = static_cast<double>(done) / static_cast<double>(m_total);
        line += std::to_string(static_cast<int>(fraction * kPercent)) + "%, " +
                minutesSeconds(elapsed) + " elapsed, about " +
                minutesSeconds(elapsed / fraction - elapsed) + " left";
    } else {
        line += std::to_string(done) + " done, " + minutesSeconds(elapsed) + " elapsed";
    }
    const size_t width = line.size();
    // Spaces cover the tail of a longer previous line. The width kept for next time is the one
    // before padding.
    line.resize(std::max(width, m_drawn_width), ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    m_drawn_width = width;
}

void Progress::finish() {
    // A width of 0 means nothing is on screen, so a second call prints nothing.
    if (m_drawn_width > 0) {
        std::fprintf(stderr, "\r%s\r", std::string(m_drawn_width, ' ').c_str());
        std::fflush(stderr);
        m_drawn_width = 0;
    }
}

}  // namespace pxcli
