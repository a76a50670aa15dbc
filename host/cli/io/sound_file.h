// Sound files through libsndfile, read and written in stretches of frames as 32-bit float
// samples, so a file of any length takes the same memory.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "io/atomic_file.h"

namespace pxcli {

// The name that stands for standard input (reading) or standard output (writing).
inline constexpr const char* kStandardStream = "-";

class SoundReader {
public:
    // Opens the file ("-": standard input); throws CliError naming it and the reason.
    explicit SoundReader(const std::string& path);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    int32_t rate() const { return m_info.samplerate; }
    int32_t channels() const { return m_info.channels; }
    // Frames the header promises; for a truncated file, libsndfile's count of those present.
    int64_t frames() const { return m_info.frames; }
    // "WAV, 24-bit integer" and the like.
    std::string encoding() const;
    // Bits per sample of the encoding, 0 where it has none (compressed formats).
    int32_t bits() const;
    // Reads up to `frames` interleaved frames; fewer only at the end of the file.
    size_t read(float* interleaved, size_t frames);
    // False for a header that leaves the length open, as one streamed into a pipe does.
    bool lengthKnown() const;
    // After the end: the header promised more data than the file holds.
    bool truncated() const;
    int64_t framesRead() const { return m_read; }

private:
    std::string m_path;
    SF_INFO m_info{};
    SNDFILE* m_file = nullptr;
    int64_t m_read = 0;
    bool m_ended = false;
};

struct SoundFormat {
    int sf_format = 0;  // libsndfile's major format | encoding
    std::string name;   // "32-bit float WAV"
};

// The format a file written under `path` gets: by its extension (WAV for "-"), 32-bit
// float where the format has it, or `bits` (16, 24 or 32) of integer or float samples.
// Throws CliError for an unknown extension, listing the known ones, or bits the format
// cannot hold.
SoundFormat formatForPath(const std::string& path, std::optional<int32_t> bits);

class SoundWriter {
public:
    // Opens the output; "-" is standard output, written when the file is complete.
    SoundWriter(const std::string& path, const SoundFormat& format, int32_t rate, int32_t channels);
    ~SoundWriter();  // leaves nothing behind unless finished
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // Throws CliError with the system's reason (a full disk, a file size limit).
    void write(const float* interleaved, size_t frames);
    // Completes the file and puts it in place; throws CliError on failure.
    void finish();

private:
    [[noreturn]] void fail(const std::string& reason);
    void copySpoolToStandardOutput();

    std::string m_path;
    std::optional<AtomicFile> m_file;
    std::FILE* m_spool = nullptr;  // standard output's file, complete before it is sent
    SNDFILE* m_sound = nullptr;
};

}  // namespace pxcli
