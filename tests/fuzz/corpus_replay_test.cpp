// Every input of the committed fuzz corpus, played through the reference host against its
// plug-in as the fuzz programs play it: the inputs that once broke a promise keep passing in
// every preset, the sanitizer and 32-bit ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_clock.h"
#include "host_session.h"
#include "loaded_plugin.h"

namespace {

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzCorpus, EveryInputKeepsEveryPromise) {
    const std::string plugin = GetParam();
    const std::filesystem::path folder =
        std::filesystem::path(PX_FUZZ_CORPUS_DIR) / ("fuzz_" + plugin);
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << folder;
    const int32_t clock = pxhost::HostClock::now();
    for (const auto& input : inputs) {
        const auto broken = pxfuzz::playSession(pxtest::plugin(plugin), readBytes(input));
        EXPECT_TRUE(broken.empty()) << input.filename() << ": " << broken.front();
    }
    pxhost::HostClock::set(clock);
}

INSTANTIATE_TEST_SUITE_P(Plugins, FuzzCorpus,
                         ::testing::Values("matrixdec", "matrixenc", "utilkit"));

}  // namespace
