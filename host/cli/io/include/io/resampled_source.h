// Frames of another source at another sample rate, through libsoxr at its high quality
// (SOXR_HQ: 20-bit precision, a passband to 91% of the lower rate's Nyquist frequency).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "io/frame_stream.h"

namespace pxcli {

// Called on the thread that plays the source, as its source is.
class ResampledSource : public FrameSource {
public:
    // Throws CliError when this pxhost was built without libsoxr, or libsoxr refuses.
    ResampledSource(FrameSource& source, double from_rate, double to_rate);
    ~ResampledSource() override;
    ResampledSource(const ResampledSource&) = delete;
    ResampledSource& operator=(const ResampledSource&) = delete;

    int32_t channels() const override { return m_source.channels(); }
    size_t read(float* interleaved, size_t frames) override;
    int64_t framesRead() const override { return m_read; }

private:
    struct Resampler;

    FrameSource& m_source;
    std::unique_ptr<Resampler> m_resampler;
    std::vector<float> m_input;  // frames read from the source, not yet taken
    size_t m_input_at = 0;       // the first frame not yet taken
    size_t m_input_frames = 0;
    bool m_source_ended = false;
    int64_t m_read = 0;
};

}  // namespace pxcli
