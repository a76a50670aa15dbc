/*
 * Pulls frames from the source in chunks of up to 4096 and passes them through libsoxr until the
 * caller's buffer is full or nothing more comes out. m_input keeps what libsoxr has not yet taken,
 * so leftovers carry over from one read to the next. Without PXHOST_SOXR the constructor throws.
 */
#include "io/resampled_source.h"

#include "text/cli_error.h"

#ifdef PXHOST_SOXR
#include <soxr.h>
#endif

namespace pxcli {

#ifdef PXHOST_SOXR

namespace {

// Frames read from the source at a time.
constexpr size_t kChunkFrames = 4096;

}  // namespace

struct ResampledSource::Resampler {
    soxr_t soxr = nullptr;
    ~Resampler() { soxr_delete(soxr); }
};

ResampledSource::ResampledSource(FrameSource& source, double from_rate, double to_rate)
    : m_source(source), m_resampler(std::make_unique<Resampler>()) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    m_resampler->soxr = soxr_create(from_rate, to_rate, static_cast<unsigned>(channels()), &error,
                                    &io, &quality, nullptr);
    if (error != nullptr) {
        throw CliError(std::string("cannot resample: libsoxr says ") + error);
    }
    m_input.resize(kChunkFrames * static_cast<size_t>(channels()));
}

ResampledSource::~ResampledSource() = default;

size_t ResampledSource::read(float* interleaved, size_t frames) {
    const auto width = static_cast<size_t>(channels());
    size_t made = 0;
    while (made < frames) {
        if (m_input_at == m_input_frames && !m_source_ended) {
            m_input_frames = m_source.read(m_input.data(), kChunkFrames);
            m_input_at = 0;
            // Only a read of 0 frames counts as the end; a short chunk is resampled like a full
            // one and the source asked again.
            m_source_ended = m_input_frames == 0;
        }
        // Once the source has ended, no input asks libsoxr for what it still holds.
        const float* input = m_source_ended ? nullptr : m_input.data() + m_input_at * width;
        size_t taken = 0;
        size_t given = 0;
        // The lengths are in frames while the pointers advance by samples: with 2 channels and 100
        // frames made, output goes on at interleaved + 200.
        const soxr_error_t error =
            soxr_process(m_resampler->soxr, input, m_input_frames - m_input_at, &taken,
                         interleaved + made * width, frames - made, &given);
        if (error != nullptr) {
            throw CliError(std::string("cannot resample: libsoxr says ") + error);
        }
        m_input_at += taken;
        made += given;
        // Before the source ends, a pass that gives nothing is normal, as libsoxr may need more
        // input first; afterwards it means that libsoxr is drained.
        if (m_source_ended && given == 0) {
            break;
        }
    }
    m_read += static_cast<int64_t>(made);
    return made;
}

#else

// Completes the type, which the unique_ptr member needs for its destruction.
struct ResampledSource::Resampler {};

ResampledSource::ResampledSource(FrameSource& source, double, double) : m_source(source) {
    throw CliError("this pxhost was built without libsoxr, so it cannot resample");
}

ResampledSource::~ResampledSource() = default;

size_t ResampledSource::read(float*, size_t) { return 0; }

#endif

}  // namespace pxcli
