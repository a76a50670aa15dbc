// IN of a live run, through libsndfile, for the client's reader thread.
#pragma once

#include <memory>
#include <string>

#include "io/sound_file.h"
#include "jack_session.h"

namespace pxcli {

class FileSource final : public pxlive::FrameSource {
public:
    // [ui] Opens the file; throws CliError.
    explicit FileSource(std::string path);
    // The rest as pxhost::FrameSource's: on the reader thread alone once it runs.
    int32_t channels() const override { return m_reader->channels(); }
    size_t read(float* interleaved, size_t frames) override;
    // Since the file was last opened.
    int64_t framesRead() const override { return m_reader->framesRead(); }
    // Opens the file again.
    bool rewind() override;

private:
    std::string m_path;
    std::unique_ptr<SoundReader> m_reader;
};

}  // namespace pxcli
