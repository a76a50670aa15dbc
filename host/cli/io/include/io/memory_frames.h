// Frames held in memory: signals a player reads as it would a file, and the frames it
// writes, kept.
#pragma once

#include <vector>

#include "io/frame_stream.h"

namespace pxcli {

class MemorySource : public FrameSource {
public:
    // One vector per channel, all of the same length.
    explicit MemorySource(const std::vector<std::vector<float>>& channels);

    int32_t channels() const override { return m_channels; }
    size_t read(float* interleaved, size_t frames) override;
    int64_t framesRead() const override { return static_cast<int64_t>(m_read); }

private:
    int32_t m_channels;
    std::vector<float> m_frames;  // interleaved
    size_t m_read = 0;
};

class MemorySink : public FrameSink {
public:
    explicit MemorySink(int32_t channels) : m_channels(channels) {}

    void write(const float* interleaved, size_t frames) override;
    // One vector per channel.
    std::vector<std::vector<float>> channels() const;

private:
    int32_t m_channels;
    std::vector<float> m_frames;  // interleaved
};

}  // namespace pxcli
