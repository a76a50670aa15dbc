/*
 * Files each period's share under a bin of fixed width, and finds a percentile by summing the bins
 * from the lowest up.
 */
#include "callback_timing.h"

#include <algorithm>

namespace pxlive {

void CallbackTiming::add(double share) {
    const auto bin = static_cast<size_t>(std::max(0.0, share) / kBinWidth);
    ++m_bins[std::min(bin, kBins - 1)];
    ++m_periods;
    m_worst = std::max(m_worst, share);
}

double CallbackTiming::percentile(double fraction) const {
    // Of 100 periods, 0.5 wants 50, so the bin holding the 51st answers.
    const auto wanted = static_cast<uint64_t>(fraction * static_cast<double>(m_periods));
    uint64_t seen = 0;
    for (size_t bin = 0; bin < kBins; ++bin) {
        seen += m_bins[bin];
        if (seen > wanted) {
            return std::min(static_cast<double>(bin + 1) * kBinWidth, m_worst);
        }
    }
    return m_worst;
}

}  // namespace pxlive
