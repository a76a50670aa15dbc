#include "io/sound_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "io/float_wav_header.h"
#include "io/ogg_serial.h"
#include "text/cli_error.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

constexpr int kKeepDescriptor = 0;
constexpr float kHalfStep = 0.5f;
// libsndfile words a failed system call as "System error : <reason>."
constexpr std::string_view kSystemErrorPrefix = "System error : ";
// Data chunks whose header length libsndfile found longer than the file.
constexpr std::array<std::string_view, 2> kDataChunks{"data", "SSND"};
constexpr std::string_view kLengthMismatch = "(should be";
constexpr size_t kLogSize = 8192;
constexpr size_t kCopyBytes = 1 << 16;
// Data lengths from here up to the 32-bit limit stand for "until the end of the stream".
constexpr uint64_t kStreamedLength = 0xFFFFFF00u;

std::string reasonOf(SNDFILE* file) {
    std::string text = sf_strerror(file);
    if (text.rfind(kSystemErrorPrefix, 0) == 0) {
        text.erase(0, kSystemErrorPrefix.size());
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

struct KnownFormat {
    const char* extension;
    int major;
    // Float samples' major format: WAV's extensible header leaves the room that the plain
    // float header readers expect takes (see float_wav_header.h).
    int float_major;
    int float_encoding;  // 0 where the format holds no float samples
    int max_bits;        // 0 where the format has no bit depth (compressed)
    const char* name;
};

constexpr std::array<KnownFormat, 5> kFormats{{
    {".wav", SF_FORMAT_WAV, SF_FORMAT_WAVEX, SF_FORMAT_FLOAT, 32, "WAV"},
    {".flac", SF_FORMAT_FLAC, SF_FORMAT_FLAC, 0, 24, "FLAC"},
    {".ogg", SF_FORMAT_OGG, SF_FORMAT_OGG, 0, 0, "Ogg Vorbis"},
    {".aiff", SF_FORMAT_AIFF, SF_FORMAT_AIFF, SF_FORMAT_FLOAT, 32, "AIFF"},
    {".aif", SF_FORMAT_AIFF, SF_FORMAT_AIFF, SF_FORMAT_FLOAT, 32, "AIFF"},
}};
constexpr int32_t kFloatBits = 32;
constexpr std::array<std::pair<int32_t, int>, 2> kIntegerEncodings{
    {{16, SF_FORMAT_PCM_16}, {24, SF_FORMAT_PCM_24}}};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// ---- Reading ------------------------------------------------------------------------

SoundReader::SoundReader(const std::string& path) : m_path(path) {
    m_file = sf_open(path.c_str(), SFM_READ, &m_info);
    if (m_file == nullptr) {
        throw CliError("cannot read sound file " + path + ": " + reasonOf(nullptr));
    }
}

SoundReader::~SoundReader() { sf_close(m_file); }

std::string SoundReader::encoding() const {
    std::string names;
    for (const int format :
         {m_info.format & SF_FORMAT_TYPEMASK, m_info.format & SF_FORMAT_SUBMASK}) {
        SF_FORMAT_INFO info{};
        info.format = format;
        if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name) {
            names += (names.empty() ? "" : ", ") + std::string(info.name);
        }
    }
    return names;
}

int32_t SoundReader::bits() const {
    switch (m_info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 0;
    }
}

size_t SoundReader::read(float* interleaved, size_t frames) {
    size_t done = 0;
    // A pipe may deliver less than asked: only the end of the data stops the reading.
    while (done < frames && !m_ended) {
        const sf_count_t got =
            sf_readf_float(m_file, interleaved + done * static_cast<size_t>(channels()),
                           static_cast<sf_count_t>(frames - done));
        if (got <= 0) {
            m_ended = true;
            break;
        }
        done += static_cast<size_t>(got);
    }
    m_read += static_cast<int64_t>(done);
    return done;
}

bool SoundReader::lengthKnown() const {
    // Writers that stream a file into a pipe put the largest length in the header.
    const auto bytes = static_cast<uint64_t>(std::max<int64_t>(m_info.frames, 0)) *
                       static_cast<uint64_t>(channels()) * static_cast<uint64_t>(bits() / 8);
    return bytes < kStreamedLength;
}

bool SoundReader::truncated() const {
    // A run that stopped before the end (a live run the wall clock ended) read no less
    // than the file holds.
    if (!m_ended) {
        return false;
    }
    if (m_read < m_info.frames && lengthKnown()) {
        return true;
    }
    // libsndfile shortens a data chunk that runs past the end of the file to what is
    // there, and notes the header's length in its log.
    std::vector<char> log(kLogSize);
    sf_command(m_file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    std::string_view rest(log.data());
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        for (const std::string_view chunk : kDataChunks) {
            if (line.rfind(chunk, 0) == 0 && line.find(kLengthMismatch) != std::string_view::npos) {
                return true;
            }
        }
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return false;
}

// ---- Writing ------------------------------------------------------------------------

SoundFormat formatForPath(const std::string& path, std::optional<int32_t> bits,
                          const std::optional<std::string>& stream_type) {
    if (stream_type && path != kStandardStream) {
        throw UsageError("-t names the format of \"-\"; " + path + " has its extension");
    }
    if (stream_type && ("|" + std::string(kStreamTypes) + "|").find("|" + *stream_type + "|") ==
                           std::string::npos) {
        throw UsageError("-t takes " + std::string(kStreamTypes) + ", not \"" + *stream_type +
                         "\"");
    }
    const std::string extension = path == kStandardStream
                                      ? "." + stream_type.value_or("wav")
                                      : lowered(std::filesystem::path(path).extension().string());
    const auto known = std::find_if(kFormats.begin(), kFormats.end(),
                                    [&](const KnownFormat& f) { return extension == f.extension; });
    if (known == kFormats.end()) {
        std::vector<std::string> names;
        for (const KnownFormat& f : kFormats) {
            names.push_back(f.extension);
        }
        throw UsageError("cannot write " + path + ": " +
                         (extension.empty() ? std::string("it has no extension")
                                            : "\"" + extension + "\" is not a known format") +
                         "; the known ones are " + joined(names, ", "));
    }
    if (bits && *bits != kFloatBits &&
        std::none_of(kIntegerEncodings.begin(), kIntegerEncodings.end(),
                     [&](const auto& e) { return e.first == *bits; })) {
        throw UsageError("--bits takes 16, 24 or 32, not " + std::to_string(*bits));
    }
    SoundFormat format;
    if (known->max_bits == 0) {
        if (bits) {
            throw UsageError(std::string(known->name) +
                             " has no bit depth to choose: leave out --bits");
        }
        format.sf_format = known->major | SF_FORMAT_VORBIS;
        format.name = known->name;
        return format;
    }
    const int32_t chosen = bits.value_or(known->float_encoding != 0 ? kFloatBits : known->max_bits);
    if (chosen > known->max_bits) {
        throw UsageError(std::string(known->name) + " holds at most " +
                         std::to_string(known->max_bits) + "-bit samples, not " +
                         std::to_string(chosen));
    }
    // 32 bits are float samples; fewer are integers.
    if (chosen == kFloatBits) {
        format.sf_format = known->float_major | known->float_encoding;
        format.name = "32-bit float " + std::string(known->name);
    } else {
        const auto encoding = std::find_if(kIntegerEncodings.begin(), kIntegerEncodings.end(),
                                           [chosen](const auto& e) { return e.first == chosen; });
        format.sf_format = known->major | encoding->second;
        format.name = std::to_string(chosen) + "-bit " + known->name;
        format.integer_bits = chosen;
    }
    return format;
}

SoundWriter::SoundWriter(const std::string& path, const SoundFormat& format, int32_t rate,
                         int32_t channels)
    : m_path(path),
      m_channels(channels),
      m_integer_bits(format.integer_bits),
      m_ogg((format.sf_format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format.sf_format;
    if (path == kStandardStream) {
        // Headers are completed at the end, which a pipe cannot take: the file is made in
        // an unnamed temporary file first.
        m_spool = std::tmpfile();
        if (m_spool == nullptr) {
            throw CliError("cannot write to standard output: " + std::string(std::strerror(errno)));
        }
        m_descriptor = fileno(m_spool);
    } else {
        m_file.emplace(path);
        m_descriptor = m_file->takeDescriptor();
    }
    m_sound = sf_open_fd(m_descriptor, SFM_WRITE, &info, kKeepDescriptor);
    if (m_sound == nullptr) {
        fail(reasonOf(nullptr));
    }
    // libsndfile's PEAK chunk of float files carries the time of writing: without it, the
    // same samples make the same bytes on every run.
    sf_command(m_sound, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    if ((format.sf_format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT) {
        // Integer samples saturate instead of wrapping round.
        sf_command(m_sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
}

SoundWriter::~SoundWriter() {
    if (m_sound != nullptr) {
        sf_close(m_sound);
    }
    if (m_file && m_descriptor >= 0) {
        close(m_descriptor);
    }
    if (m_spool != nullptr) {
        std::fclose(m_spool);
    }
}

void SoundWriter::fail(const std::string& reason) {
    throw CliError("cannot write " +
                   (m_path == kStandardStream ? std::string("to standard output") : m_path) + ": " +
                   reason);
}

void SoundWriter::dither(uint64_t seed) {
    if (m_integer_bits > 0) {
        m_dither.emplace(m_integer_bits, seed);
    }
}

void SoundWriter::write(const float* interleaved, size_t frames) {
    const auto wanted = static_cast<sf_count_t>(frames);
    const float* samples = interleaved;
    if (m_integer_bits > 0) {
        m_rounded.assign(interleaved, interleaved + frames * static_cast<size_t>(m_channels));
        if (m_dither) {
            m_dither->apply(m_rounded.data(), m_rounded.size());
        }
        // Full scale is 2^(bits-1) steps; what rounds beyond the largest integer either way
        // is clipped by libsndfile.
        const float full = std::ldexp(1.0f, m_integer_bits - 1);
        for (const float sample : m_rounded) {
            const float steps = sample * full;
            m_clipped += steps > full - kHalfStep || steps < -full - kHalfStep ? 1 : 0;
        }
        samples = m_rounded.data();
    }
    if (sf_writef_float(m_sound, samples, wanted) != wanted) {
        fail(reasonOf(m_sound));
    }
}

void SoundWriter::finish() {
    const int error = sf_error(m_sound);
    const std::string reason = reasonOf(m_sound);
    const int closed = sf_close(m_sound);
    m_sound = nullptr;
    if (error != SF_ERR_NO_ERROR) {
        fail(reason);
    }
    if (closed != 0) {
        fail(sf_error_number(closed));
    }
    if (!plainFloatWavHeader(m_descriptor) || (m_ogg && !fixOggSerial(m_descriptor))) {
        fail(std::strerror(errno));
    }
    if (m_spool != nullptr) {
        copySpoolToStandardOutput();
        return;
    }
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (close(descriptor) != 0) {
        fail(std::strerror(errno));
    }
    m_file->commit();
}

void SoundWriter::copySpoolToStandardOutput() {
    std::rewind(m_spool);
    std::vector<char> bytes(kCopyBytes);
    while (const size_t got = std::fread(bytes.data(), 1, bytes.size(), m_spool)) {
        if (std::fwrite(bytes.data(), 1, got, stdout) != got) {
            fail(std::strerror(errno));
        }
    }
    if (std::ferror(m_spool) || std::fflush(stdout) != 0) {
        fail(std::strerror(errno));
    }
}

}  // namespace pxcli
