/*
 * Reads a sound file's frames on request and rewinds by opening it again, which throws if the path
 * no longer opens.
 */
#include "liveplay/file_source.h"

namespace pxcli {

FileSource::FileSource(std::string path)
    : m_path(std::move(path)), m_reader(std::make_unique<SoundReader>(m_path)) {}

size_t FileSource::read(float* interleaved, size_t frames) {
    return m_reader->read(interleaved, frames);
}

bool FileSource::rewind() {
    m_reader = std::make_unique<SoundReader>(m_path);
    return true;
}

}  // namespace pxcli
