/*
 * Moves interleaved float samples between a Sound in memory and a file on disk through libsndfile.
 * Reading converts whatever sample format the file holds to float, while writing makes a float
 * WAV. Both functions throw on failure, so a caller that gets past them has had every frame
 * transferred.
 */
#include "sound_file.h"

#include <sndfile.h>

#include "atomic_file.h"
#include "cli_error.h"

namespace pxcli {
namespace {
constexpr int kCloseDescriptor = 1;
}

Sound readSound(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        throw CliError("cannot read sound file " + path + ": " + sf_strerror(nullptr));
    }
    Sound sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    // The buffer is sized in samples but the read below counts frames: 100 stereo frames need room
    // for 200 floats.
    sound.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, sound.samples.data(), info.frames);
    // Closed before the count is tested, so the throw below leaves no open handle.
    sf_close(file);
    if (read != info.frames) {
        throw CliError("cannot read sound file " + path + ": it ends after " +
                       std::to_string(read) + " of " + std::to_string(info.frames) + " frames");
    }
    return sound;
}

void writeSound(const std::string& path, const Sound& sound) {
    AtomicFile output(path);
    SF_INFO info{};
    info.samplerate = sound.rate;
    info.channels = sound.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open_fd(output.takeDescriptor(), SFM_WRITE, &info, kCloseDescriptor);
    if (file == nullptr) {
        throw CliError("cannot write sound file " + path + ": " + sf_strerror(nullptr));
    }
    const auto frames = static_cast<sf_count_t>(sound.frames());
    const sf_count_t written = sf_writef_float(file, sound.samples.data(), frames);
    const int closed = sf_close(file);
    // Buffered data can still fail to reach the disk at close, so both results are tested before
    // commit(). A throw here leaves the output uncommitted.
    if (written != frames || closed != 0) {
        throw CliError("cannot write sound file " + path + ": " + sf_strerror(nullptr));
    }
    output.commit();
}

}  // namespace pxcli
