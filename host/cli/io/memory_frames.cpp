/*
 * Converts between one vector per channel and a single interleaved buffer, where sample f of
 * channel c sits at f * width + c. The source interleaves everything when it is made and then
 * hands out frames from a moving position; the sink appends and separates the channels only when
 * asked.
 */
#include "io/memory_frames.h"

#include <algorithm>

namespace pxcli {

MemorySource::MemorySource(const std::vector<std::vector<float>>& channels)
    : m_channels(static_cast<int32_t>(channels.size())) {
    const size_t length = channels.empty() ? 0 : channels.front().size();
    m_frames.resize(length * channels.size());
    for (size_t c = 0; c < channels.size(); ++c) {
        for (size_t f = 0; f < length; ++f) {
            // With two channels, frame 3 of channel 1 lands at index 7.
            m_frames[f * channels.size() + c] = channels[c][f];
        }
    }
}

size_t MemorySource::read(float* interleaved, size_t frames) {
    const auto width = static_cast<size_t>(m_channels);
    const size_t total = width == 0 ? 0 : m_frames.size() / width;
    // m_read never passes total, so the subtraction cannot wrap; at the end it gives 0 frames.
    const size_t count = std::min(frames, total - m_read);
    std::copy_n(m_frames.begin() + static_cast<std::ptrdiff_t>(m_read * width), count * width,
                interleaved);
    m_read += count;
    return count;
}

void MemorySink::write(const float* interleaved, size_t frames) {
    m_frames.insert(m_frames.end(), interleaved,
                    interleaved + frames * static_cast<size_t>(m_channels));
}

std::vector<std::vector<float>> MemorySink::channels() const {
    const auto width = static_cast<size_t>(m_channels);
    const size_t length = width == 0 ? 0 : m_frames.size() / width;
    std::vector<std::vector<float>> out(width, std::vector<float>(length));
    for (size_t c = 0; c < width; ++c) {
        for (size_t f = 0; f < length; ++f) {
            out[c][f] = m_frames[f * width + c];
        }
    }
    return out;
}

}  // namespace pxcli
