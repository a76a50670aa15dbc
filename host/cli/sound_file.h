// Sound files through libsndfile, as 32-bit float samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pxcli {

struct Sound {
    int32_t rate = 0;
    int32_t channels = 0;
    std::vector<float> samples;  // interleaved, frame by frame

    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    float at(size_t frame, int32_t channel) const {
        return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
    }
};

// Throws CliError naming the file and libsndfile's reason.
Sound readSound(const std::string& path);
// Writes a 32-bit float WAV file, whole or not at all.
void writeSound(const std::string& path, const Sound& sound);

}  // namespace pxcli
