// The engine on the host's two threads gives what it gives on one: the same timeline and
// the same output samples, run after run, offline and as the live block processor; an
// error on either side ends the run where it happened.
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine_fixture.h"
#include "text/cli_error.h"
#ifdef PXHOST_LIVE
#include "liveplay/graph_processor.h"
#endif

namespace pxtest {
namespace {

std::string example(const std::string& name) {
    std::ifstream in(std::string(PX_EXAMPLES_DIR) + "/patches/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The widen example's chain with a shaper between whose values a script turns.
constexpr const char* kShaped = R"(
[modules.enc]
plugin = "matrixenc"
module = 0
[modules.side]
plugin = "utilkit"
module = "zk_4Shaping"
set = { X1 = -1, X2 = -0.5, X3 = 0, X4 = 0.5, X5 = 1, Y1 = -1, Y2 = -0.5, Y3 = 0, Y4 = 0.5, Y5 = 1 }
[modules.dec]
plugin = "matrixdec"
module = 0
[wires]
audio = ["in.0 -> enc.Left", "in.1 -> enc.Right", "enc.Mid -> dec.Mid",
         "enc.Side -> side.INPUT", "side.OUTPUT -> dec.Side",
         "dec.Left -> out.0", "dec.Right -> out.1"]
)";

float wave(size_t frame, int32_t channel) {
    return static_cast<float>((frame * (3 + static_cast<size_t>(channel))) % 97) / 97.0f - 0.5f;
}

TEST_F(EngineTest, TwoThreadsPlayExactlyAsOne) {
    struct Case {
        const char* name;
        std::string patch;
        std::string script;
        size_t input_frames;  // 0: no input file
        std::optional<uint64_t> length;
        bool name_modules = true;  // false: a one-module run
    };
    const Case cases[] = {
        {"scale", example("scale.toml"), example("scale.script"), 0, std::nullopt},
        // Values set 100 ms apart, then read back on the user-interface thread.
        {"scale spaced", example("scale.toml"),
         "set span.INPUT 0.75\nat 100 set span.INPUT 1\nat 200 set span.INPUT 0.25\n"
         "idle 300 every 10\nshow\n",
         0, std::nullopt},
        {"panel", example("panel.toml"), example("panel.script") + "show\n", 0, std::nullopt},
        // Values set inside blocks, over a file, with the output compared too.
        {"shaped", kShaped,
         "at 1 set side.Y5 0.25\nat 7 set side.Y1 -0.25\nidle 20 every 3\nat 45 set side.Y5 2\n",
         6000, std::nullopt},
        // One module's run: the blinker's GUI side, and values set inside blocks.
        {"run tick", "[modules.tick]\nplugin = \"utilkit\"\nmodule = \"zk_Tick\"\n",
         "preset MS 30\ninit\nset 3 ON\nidle 200 every 7\nset 4 0.2\nidle 50\nshow\n", 0,
         std::nullopt, false},
        {"run scaler", "[modules.s]\nplugin = \"utilkit\"\nmodule = \"zk_DSPFloatScaler\"\n",
         "set INPUT 2\nat 3 set MULTIPLY 3\nat 13 set ADD 1\nidle 40 every 9\nshow\n", 0,
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pxcli::Patch patch = this->patch(c.patch);
        std::optional<std::string> in;
        if (c.input_frames > 0) {
            in = input(c.input_frames, 2, wave);
        }
        PlayOptions options;
        options.script = c.script;
        options.length = c.length;
        options.name_modules = c.name_modules;
        const Played one = play(patch, in, options);
        ASSERT_FALSE(one.timeline.empty());
        options.threads = true;
        for (int run = 0; run < 3; ++run) {
            const Played two = play(patch, in, options);
            EXPECT_EQ(two.timeline, one.timeline);
            EXPECT_EQ(two.samples, one.samples);
        }
    }
}

#ifdef PXHOST_LIVE
// The live block processor on an audio thread of its own, sent values by the calling thread
// through the exchange between the periods they are for, plays the samples the offline
// engine plays with the same values set at the same times (a period's start: 10 ms).
TEST_F(EngineTest, TheLiveProcessorOnItsOwnThreadPlaysAsTheOfflineEngine) {
    constexpr int32_t kPeriod = kRate / 100;
    constexpr size_t kPeriods = 30;
    constexpr size_t kFrames = kPeriods * kPeriod;
    const struct {
        size_t period;
        const char* setting;
    } sent[] = {{1, "side.Y5=0.25"}, {3, "side.Y1=-0.25"}, {3, "side.X3=0.1"}, {12, "side.Y5=2"}};
    std::string script;
    for (const auto& s : sent) {
        std::string pin_value = s.setting;
        pin_value[pin_value.find('=')] = ' ';
        script += "at " + std::to_string(s.period * 10) + " set " + pin_value + "\n";
    }
    const pxcli::Patch patch = this->patch(kShaped);
    PlayOptions options;
    options.script = script;
    const Played offline = play(patch, input(kFrames, 2, wave), options);
    ASSERT_EQ(offline.samples.size(), kFrames * 2);

    pxcli::GraphProcessor processor(patch, 1, pxcli::GraphProcessor::patchChannels(patch));
    processor.prepare(static_cast<float>(kRate), kPeriod);
    std::vector<float> live(kFrames * 2);
    // The test's own lockstep, so that a value meant for a period is not taken at the one
    // before: periods played, and periods whose values are sent.
    std::atomic<size_t> played{0};
    std::atomic<size_t> released{0};
    std::thread audio([&] {
        std::vector<float> in[2], out[2];
        for (int32_t c = 0; c < 2; ++c) {
            in[c].resize(kPeriod);
            out[c].resize(kPeriod);
        }
        const float* inputs[] = {in[0].data(), in[1].data()};
        float* outputs[] = {out[0].data(), out[1].data()};
        for (size_t p = 0; p < kPeriods; ++p) {
            while (released.load() <= p) {
                std::this_thread::yield();
            }
            const size_t start = p * kPeriod;
            for (int32_t c = 0; c < 2; ++c) {
                for (size_t k = 0; k < kPeriod; ++k) {
                    in[c][k] = wave(start + k, c);
                }
            }
            processor.process(inputs, outputs, kPeriod);
            for (size_t k = 0; k < kPeriod; ++k) {
                for (size_t c = 0; c < 2; ++c) {
                    live[(start + k) * 2 + c] = out[c][k];
                }
            }
            played = p + 1;
        }
    });
    for (size_t p = 0; p < kPeriods; ++p) {
        while (played.load() < p) {
            std::this_thread::yield();
        }
        for (const auto& s : sent) {
            if (s.period == p) {
                EXPECT_TRUE(processor.exchange().toAudio(processor.parseSetting(s.setting)));
            }
        }
        released = p + 1;
    }
    audio.join();
    processor.finish();
    for (size_t i = 0; i < live.size(); ++i) {
        ASSERT_EQ(live[i], offline.samples[i]) << "frame " << i / 2 << " channel " << i % 2;
    }
}
#endif

// A script's error stops the run where the script was, not after the rest of a long run.
TEST_F(EngineTest, AnErrorStopsTheRunWhereItHappened) {
    const pxcli::Patch patch = this->patch(example("panel.toml"));
    constexpr uint64_t kDay = 24ULL * 3600 * kRate;
    for (const bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "two threads" : "one thread");
        pxcli::PatchPlay play;
        play.setup.sample_rate = static_cast<float>(kRate);
        play.setup.block_size = 512;
        play.threads = threads;
        play.length = kDay;
        std::istringstream text("init\nat 10\ninit\n");
        play.script = pxcli::parseScript(text);
        pxcli::PatchPlayer player(patch, std::move(play), nullptr, nullptr);
        std::ostringstream timeline;
        EXPECT_THROW(player.play(timeline), pxcli::CliError);
        EXPECT_EQ(player.stream().position(), 480u);
    }
}

}  // namespace
}  // namespace pxtest
