// The audio callback's time as a share of the period, kept in a fixed histogram so that
// recording a period never allocates: median, 99th percentile and worst at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pxlive {

class CallbackTiming {
public:
    // [audio] One callback that took `share` of its period (1 = the whole period).
    void add(double share);
    // [ui] Once the client has stopped, as the three below.
    uint64_t periods() const { return m_periods; }
    // [ui] The share below which `fraction` of the callbacks stayed (to a bin's width).
    double percentile(double fraction) const;
    // [ui]
    double worst() const { return m_worst; }

private:
    static constexpr double kBinWidth = 0.001;  // 0.1 % of the period
    static constexpr size_t kBins = 4000;       // up to 4 periods; beyond, the last bin
    std::array<uint64_t, kBins> m_bins{};
    uint64_t m_periods = 0;
    double m_worst = 0.0;
};

}  // namespace pxlive
