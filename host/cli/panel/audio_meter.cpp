/*
 * Meters blocks on one thread and hands the results to another through atomics alone. The writer
 * adds to sums, peaks and a ring of points; the reader swaps the sums and peaks for zero, so each
 * reading covers what came since the one before. The ring is not emptied: the reader remembers how
 * far it got. Counters are stored after the data they announce, and read before it.
 */
#include "panel/audio_meter.h"

#include <algorithm>
#include <cmath>

namespace pxcli {
namespace {

// One frame in this many becomes a goniometer point: at 48 kHz, 1500 points a second.
constexpr uint64_t kScopeStride = 32;
// Halving keeps side and mid within -1 to 1 for samples in that range: left 1 and right -1 give
// side 1, mid 0.
constexpr float kHalf = 0.5F;

// A failed exchange reloads `seen`, so the loop ends once the stored peak is at least `value`. A
// plain store could overwrite a change made by the other thread in between.
void raise(std::atomic<float>& most, float value) {
    float seen = most.load(std::memory_order_relaxed);
    while (value > seen && !most.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

}  // namespace

AudioMeter::AudioMeter(int32_t channels) : m_channels(static_cast<size_t>(std::max(channels, 0))) {}

void AudioMeter::write(const float* interleaved, size_t frames) {
    // Only the metering is capped; indexing below still steps by the full channel count, as the
    // frames are interleaved with every channel.
    const size_t metered = std::min(m_channels, kMeteredChannels);
    for (size_t c = 0; c < metered; ++c) {
        float peak = 0;
        double squares = 0;
        for (size_t f = 0; f < frames; ++f) {
            const float sample = interleaved[f * m_channels + c];
            peak = std::max(peak, std::fabs(sample));
            squares += static_cast<double>(sample) * sample;
        }
        raise(m_levels[c].peak, peak);
        m_levels[c].squares.fetch_add(squares, std::memory_order_relaxed);
    }
    if (m_channels >= 2) {
        double product = 0;
        uint64_t written = m_written.load(std::memory_order_relaxed);
        for (size_t f = 0; f < frames; ++f) {
            const float left = interleaved[f * m_channels];
            const float right = interleaved[f * m_channels + 1];
            product += static_cast<double>(left) * right;
            // The countdown carries over between blocks, so point spacing does not depend on block
            // size. It starts at 0, so frames 0, 32, 64 and so on give points.
            if (m_stride_left-- == 0) {
                m_stride_left = kScopeStride - 1;
                const size_t slot = 2 * (written % kScopePoints);
                m_points[slot].store((left - right) * kHalf, std::memory_order_relaxed);
                m_points[slot + 1].store((left + right) * kHalf, std::memory_order_relaxed);
                ++written;
            }
        }
        m_product.fetch_add(product, std::memory_order_relaxed);
        // The release makes the points stored above visible to a reader that acquires this count.
        m_written.store(written, std::memory_order_release);
    }
    m_frames.fetch_add(frames, std::memory_order_release);
}

MeterReading AudioMeter::take() {
    MeterReading reading;
    // Taken first: acquiring the count written last by write() makes the sums of those frames
    // visible to the exchanges below.
    const uint64_t frames = m_frames.exchange(0, std::memory_order_acquire);
    const size_t metered = std::min(m_channels, kMeteredChannels);
    std::array<double, kMeteredChannels> squares{};
    for (size_t c = 0; c < metered; ++c) {
        squares[c] = m_levels[c].squares.exchange(0, std::memory_order_relaxed);
        const float rms =
            frames == 0 ? 0.0F
                        : static_cast<float>(std::sqrt(squares[c] / static_cast<double>(frames)));
        reading.channels.push_back({m_levels[c].peak.exchange(0, std::memory_order_relaxed), rms});
    }
    if (m_channels >= 2) {
        reading.stereo = true;
        const double product = m_product.exchange(0, std::memory_order_relaxed);
        const double energy = std::sqrt(squares[0] * squares[1]);
        // Identical channels give 1, opposite ones -1; silence in either gives zero energy, and 0
        // is reported instead of dividing by it.
        reading.correlation = energy > 0 ? static_cast<float>(product / energy) : 0.0F;
        const uint64_t written = m_written.load(std::memory_order_acquire);
        // Points the writer has already gone past again are lost, not shown twice.
        const uint64_t from = std::max(m_read, written > kScopePoints ? written - kScopePoints : 0);
        // With 1000 points written and 600 already read, this starts at 744 and yields the newest
        // 256.
        for (uint64_t p = from; p < written; ++p) {
            const size_t slot = 2 * (p % kScopePoints);
            reading.points.push_back({m_points[slot].load(std::memory_order_relaxed),
                                      m_points[slot + 1].load(std::memory_order_relaxed)});
        }
        m_read = written;
    }
    return reading;
}

}  // namespace pxcli
