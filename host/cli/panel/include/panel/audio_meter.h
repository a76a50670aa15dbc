// What the panel shows of the audio a patch plays: each channel's peak and RMS, and for
// the first two channels a goniometer's points (side across, mid up) and their
// correlation. It hears each block's output frames as they are made; the thread that
// makes them publishes through fixed-size atomics allocated before the first block, so
// it neither locks nor allocates, and the panel's thread takes what was published.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/frame_stream.h"

namespace pxcli {

inline constexpr size_t kMeteredChannels = 8;  // channels beyond these pass unmetered
inline constexpr size_t kScopePoints = 256;    // the goniometer's ring

struct ChannelLevel {
    float peak = 0;  // largest magnitude since the last reading
    float rms = 0;   // over the frames since the last reading
};

struct MeterReading {
    std::vector<ChannelLevel> channels;
    std::vector<std::array<float, 2>> points;  // (side, mid), oldest first
    float correlation = 0;                     // of the first two channels, -1 to 1
    bool stereo = false;
};

class AudioMeter final : public FrameSink {
public:
    // On the main thread, before the run.
    explicit AudioMeter(int32_t channels);

    // On the thread that writes the patch's output (the audio thread of --threads).
    void write(const float* interleaved, size_t frames) override;

    // On the panel's thread: what was published since the last call.
    MeterReading take();

private:
    struct Channel {
        std::atomic<float> peak{0};
        std::atomic<double> squares{0};
    };

    size_t m_channels;
    std::array<Channel, kMeteredChannels> m_levels;
    std::atomic<uint64_t> m_frames{0};
    // The pair's sums for the correlation.
    std::atomic<double> m_product{0};
    std::array<std::atomic<float>, 2 * kScopePoints> m_points{};
    std::atomic<uint64_t> m_written{0};  // points ever written; the ring's next slot
    uint64_t m_read = 0;                 // panel thread only
    uint64_t m_stride_left = 0;          // writing thread only
};

}  // namespace pxcli
