// Signals played from memory (pxhost plot's sweep) go through the same stream as a file:
// the same samples, whatever the block, up to the signal's last frame.
#include "player/signal_play.h"

#include "engine_fixture.h"

namespace pxtest {
namespace {

TEST_F(EngineTest, SignalsInMemoryPlayAsTheSameFile) {
    constexpr size_t kFrames = 1500;
    const auto wave = [](size_t frame, int32_t channel) {
        return static_cast<float>((frame * 7 + static_cast<size_t>(channel) * 13) % 61) / 30.0f -
               1.0f;
    };
    std::vector<std::vector<float>> signals(2, std::vector<float>(kFrames));
    for (size_t f = 0; f < kFrames; ++f) {
        signals[0][f] = wave(f, 0);
        signals[1][f] = wave(f, 1);
    }
    const pxcli::Patch chain = patch(kChain);
    const std::string in = input(kFrames, 2, wave);
    // One frame a block, a block that ends inside the signal, and the whole signal in one.
    for (const int32_t block : {1, 7, 512, static_cast<int32_t>(kFrames)}) {
        PlayOptions options;
        options.block = block;
        const Played file = play(chain, in, options);
        pxcli::AudioGraphSetup setup;
        setup.sample_rate = static_cast<float>(kRate);
        setup.block_size = block;
        const std::vector<std::vector<float>> out = pxcli::playSignals(chain, setup, signals);
        ASSERT_EQ(out.size(), 2u);
        ASSERT_EQ(out[0].size(), kFrames) << "block " << block;
        for (size_t f = 0; f < kFrames; ++f) {
            for (size_t c = 0; c < 2; ++c) {
                ASSERT_EQ(out[c][f], file.samples[f * 2 + c])
                    << "block " << block << ", frame " << f << ", channel " << c;
            }
        }
    }
}

}  // namespace
}  // namespace pxtest
