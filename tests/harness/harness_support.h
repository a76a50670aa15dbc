// Where the built plug-ins the harness tests load are, and the settings they open them with.
#pragma once

#include <string>

#include "px_test_audio.h"

namespace harness_test {

inline std::string plugin(const std::string& name) {
    return std::string(PX_PLUGIN_DIR) + "/" + name + ".so";
}

inline std::string fixture(const std::string& name) {
    return std::string(PX_FIXTURE_DIR) + "/" + name + ".so";
}

inline px::testing::AudioSettings blocksOf(int32_t block_size) {
    px::testing::AudioSettings settings;
    settings.block_size = block_size;
    return settings;
}

}  // namespace harness_test
