// The patch engine as the live client's block processor, from inside: period by period it
// plays what the offline engine plays, through a change of period (every module opened
// again) with the values set so far given again; its reports gather every graph's, within
// the room taken for them; live settings refuse what the graph cannot take at a period's start.
#include "liveplay/graph_processor.h"

#include <bit>
#include <cmath>
#include <stdexcept>

#include "engine_fixture.h"

namespace pxtest {
namespace {

constexpr size_t kFrames = 4096;
constexpr int32_t kFirstPeriod = 64;
constexpr int32_t kSecondPeriod = 256;
constexpr size_t kStatesKept = 2;

float wave(size_t frame, int32_t channel) {
    return 0.3f * std::sin(0.01f * static_cast<float>(frame) * static_cast<float>(channel + 1));
}

TEST_F(EngineTest, GraphProcessorPlaysAsTheOfflineEngineThroughAPeriodChange) {
    const pxcli::Patch chain = patch(kChain);
    const Played offline = play(chain, input(kFrames, 2, wave), {});
    pxcli::GraphProcessor processor(chain, kStatesKept,
                                    pxcli::GraphProcessor::patchChannels(chain));
    EXPECT_EQ(processor.inputNames(), (std::vector<std::string>{"in.0", "in.1"}));
    EXPECT_EQ(processor.outputNames(), (std::vector<std::string>{"out.0", "out.1"}));
    std::vector<float> in[2];
    std::vector<float> out[2];
    for (int32_t c = 0; c < 2; ++c) {
        in[c].resize(kSecondPeriod);
        out[c].resize(kSecondPeriod);
    }
    const float* inputs[] = {in[0].data(), in[1].data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    processor.prepare(static_cast<float>(kRate), kFirstPeriod);
    int32_t period = kFirstPeriod;
    for (size_t frame = 0; frame < kFrames; frame += static_cast<size_t>(period)) {
        if (frame == kFrames / 2) {
            period = kSecondPeriod;
            processor.prepare(static_cast<float>(kRate), period);
        }
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t k = 0; k < period; ++k) {
                in[c][static_cast<size_t>(k)] = wave(frame + static_cast<size_t>(k), c);
            }
        }
        processor.process(inputs, outputs, period);
        for (int32_t k = 0; k < period; ++k) {
            for (int32_t c = 0; c < 2; ++c) {
                const size_t at = (frame + static_cast<size_t>(k)) * 2 + static_cast<size_t>(c);
                ASSERT_FLOAT_EQ(out[c][static_cast<size_t>(k)], offline.samples[at])
                    << "frame " << frame + static_cast<size_t>(k) << " channel " << c;
            }
        }
    }
    processor.finish();
    // Two graphs, each reporting its outputs' opening states: kept up to the room, the
    // rest counted.
    const pxcli::RenderReport& enc = processor.report(0);
    ASSERT_EQ(enc.outputs.size(), 2u);
    EXPECT_EQ(enc.outputs[0].kept.size(), kStatesKept);
    EXPECT_GT(enc.outputs[0].more, 0u);
}

// The shaper's fourth segment raised (Y4 -15 to -5) bends a constant -0.5 (-5 on its scale)
// away from the identity: the output is no longer silent. A period change opens the shaper
// anew at its defaults, where the output would be silent again, unless the value set is
// given again.
TEST_F(EngineTest, GraphProcessorKeepsAValueSetThroughAPeriodChange) {
    constexpr float kInput = -0.5f;
    const pxcli::Patch shaping = patch(
        "[modules.side]\nplugin = \"utilkit\"\nmodule = \"zk_4Shaping\"\n[wires]\n"
        "audio = [\"in.0 -> side.INPUT\", \"side.OUTPUT -> out.0\"]\n");
    pxcli::GraphProcessor processor(shaping, kStatesKept,
                                    pxcli::GraphProcessor::patchChannels(shaping));
    const std::vector<float> in(kSecondPeriod, kInput);
    std::vector<float> out(kSecondPeriod);
    const float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    // The last sample of a period at `period` frames.
    const auto play = [&](int32_t period) {
        processor.process(inputs, outputs, period);
        return out[static_cast<size_t>(period - 1)];
    };
    processor.prepare(static_cast<float>(kRate), kFirstPeriod);
    EXPECT_EQ(play(kFirstPeriod), 0.0f) << "the defaults' identity curve";
    ASSERT_TRUE(processor.exchange().toAudio(processor.parseSetting("side.Y4=-5")));
    play(kFirstPeriod);  // a change of a point takes effect with the next block
    const float shaped = play(kFirstPeriod);
    ASSERT_NE(shaped, 0.0f);
    processor.prepare(static_cast<float>(kRate), kSecondPeriod);
    play(kSecondPeriod);
    EXPECT_EQ(play(kSecondPeriod), shaped);
    processor.finish();
}

TEST_F(EngineTest, LiveSettingsTakeOnlyAudioSideInputsNoWireFeeds) {
    const pxcli::Patch shaping = patch(
        "[modules.side]\nplugin = \"utilkit\"\nmodule = \"zk_4Shaping\"\n[wires]\n"
        "audio = [\"in.0 -> side.INPUT\", \"side.OUTPUT -> out.0\"]\n");
    const pxcli::GraphProcessor processor(shaping, kStatesKept,
                                          pxcli::GraphProcessor::patchChannels(shaping));
    const pxcli::PinValue set = processor.parseSetting("side.X1=-9");
    EXPECT_EQ(set.module, 0);
    EXPECT_EQ(shaping.modules[0].pinAt(set.pin).name, "X1");
    EXPECT_EQ(set.bits, std::bit_cast<int32_t>(-9.0f));
    const struct {
        const char* text;
        const char* expected;
    } refused[] = {
        {"side.X1", "is not MODULE.PIN=VALUE"},      {"nope.X1=1", "no module \"nope\""},
        {"side.INPUT=1", "is fed by a wire"},        {"side.OUTPUT=1", "is an audio-side output"},
        {"side.X1=lots", "\"lots\" is not a value"},
    };
    for (const auto& c : refused) {
        try {
            processor.parseSetting(c.text);
            ADD_FAILURE() << c.text << " accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
                << c.text << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace pxtest
