// Sound files through libsndfile, read and written in stretches of frames as 32-bit float
// samples, so a file of any length takes the same memory.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/atomic_file.h"
#include "io/dither.h"
#include "io/frame_stream.h"

namespace pxcli {

// The name that stands for standard input (reading) or standard output (writing).
inline constexpr const char* kStandardStream = "-";

class SoundReader : public FrameSource {
public:
    // Opens the file ("-": standard input); throws CliError naming it and the reason.
    explicit SoundReader(const std::string& path);
    ~SoundReader() override;
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    int32_t rate() const { return m_info.samplerate; }
    int32_t channels() const override { return m_info.channels; }
    // Frames the header promises; for a truncated file, libsndfile's count of those present.
    int64_t frames() const { return m_info.frames; }
    // "WAV, 24-bit integer" and the like.
    std::string encoding() const;
    // Bits per sample of the encoding, 0 where it has none (compressed formats).
    int32_t bits() const;
    // Reads up to `frames` interleaved frames; fewer only at the end of the file.
    size_t read(float* interleaved, size_t frames) override;
    // False for a header that leaves the length open, as one streamed into a pipe does.
    bool lengthKnown() const;
    // After the end: the header promised more data than the file holds.
    bool truncated() const;
    int64_t framesRead() const override { return m_read; }

private:
    std::string m_path;
    SF_INFO m_info{};
    SNDFILE* m_file = nullptr;
    int64_t m_read = 0;
    bool m_ended = false;
};

struct SoundFormat {
    int sf_format = 0;         // libsndfile's major format | encoding
    std::string name;          // "32-bit float WAV"
    int32_t integer_bits = 0;  // of integer samples; 0 for float or compressed ones
};

// The formats "-" can be given by name ("wav"), for a pipe that has no extension.
inline constexpr const char* kStreamTypes = "wav|flac|aiff";

// The format a file written under `path` gets: by its extension, or for "-" by
// `stream_type` (one of kStreamTypes, WAV when none), 32-bit float where the format has
// it, or `bits` (16, 24 or 32) of integer or float samples. Throws UsageError for an
// unknown extension, listing the known ones, or bits the format cannot hold.
SoundFormat formatForPath(const std::string& path, std::optional<int32_t> bits,
                          const std::optional<std::string>& stream_type = std::nullopt);

class SoundWriter : public FrameSink {
public:
    // Opens the output; "-" is standard output, written when the file is complete.
    SoundWriter(const std::string& path, const SoundFormat& format, int32_t rate, int32_t channels);
    ~SoundWriter() override;  // leaves nothing behind unless finished
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // Dithers integer samples from now on (float ones need none).
    void dither(uint64_t seed);
    // Throws CliError with the system's reason (a full disk, a file size limit).
    void write(const float* interleaved, size_t frames) override;
    // Integer samples written beyond full scale, and so clipped to it.
    uint64_t clipped() const { return m_clipped; }
    // Completes the file and puts it in place; throws CliError on failure.
    void finish();

private:
    [[noreturn]] void fail(const std::string& reason);
    void copySpoolToStandardOutput();

    std::string m_path;
    std::optional<AtomicFile> m_file;
    std::FILE* m_spool = nullptr;  // standard output's file, complete before it is sent
    SNDFILE* m_sound = nullptr;
    int m_descriptor = -1;  // the file's, or the spool's
    int32_t m_channels;
    int32_t m_integer_bits = 0;
    bool m_ogg = false;  // its serial number is made fixed at the end
    std::optional<Dither> m_dither;
    std::vector<float> m_rounded;  // integer samples' stretch, dithered and counted
    uint64_t m_clipped = 0;
};

}  // namespace pxcli
