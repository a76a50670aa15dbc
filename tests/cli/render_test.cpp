// pxhost render: sound files through the audio modules, checked against their arithmetic.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::readWav;
using pxtest::runPxhost;
using pxtest::ScratchFolder;
using pxtest::Signal;

// Written as a bit pattern so that the test multiplies by exactly this float, roughly 0.50135,
// with no decimal rounding in between.
constexpr float kEncoderGain = std::bit_cast<float>(0x3F005835u);
// 1000 frames end in a short block of 6 for blocks of 7 and of 488 for blocks of 512, and do not
// fill a single block of 1024.
constexpr size_t kFrames = 1000;
// Block sizes that do and do not divide the file, down to one sample.
const std::vector<std::string> kBlocks{"1", "7", "512", "1024"};

// Two channels that differ everywhere, with a few exact values among them.
Signal stereoSignal() {
    // The rate differs from the 48000 Hz used elsewhere in these tests, so the encoder test can
    // see that the output takes the input's rate.
    Signal signal{44100, {std::vector<float>(kFrames), std::vector<float>(kFrames)}};
    for (size_t f = 0; f < kFrames; ++f) {
        signal.channels[0][f] = static_cast<float>(0.8 * std::sin(0.01 * static_cast<double>(f)));
        signal.channels[1][f] = static_cast<float>(0.3 * std::cos(0.037 * static_cast<double>(f)));
    }
    // Set after the loop, which would otherwise leave 0 and 0.3 in frame 0. In float 0.3 + 0.2
    // rounds to exactly 0.5, which gives the encoder test a result it can state as bits.
    signal.channels[0][0] = 0.3f;
    signal.channels[1][0] = 0.2f;
    return signal;
}

// Recomputes each output sample in float and demands equality for each block size, so neither the
// arithmetic nor the way the file is cut into blocks may change a bit.
TEST(PxhostRender, EncoderFollowsItsArithmeticBitForBit) {
    ScratchFolder folder;
    const Signal in = stereoSignal();
    pxtest::writeWav(folder / "in.wav", in);
    for (const std::string& block : kBlocks) {
        const auto ran = runPxhost(
            {"render", pluginPath("matrixenc"), "0", "in.wav", "out.wav", "--block", block},
            folder);
        ASSERT_EQ(ran.status, 0) << ran.err;
        const Signal out = readWav(folder / "out.wav");
        ASSERT_EQ(out.channels.size(), 2u);
        ASSERT_EQ(out.channels[0].size(), kFrames);
        EXPECT_EQ(out.rate, 44100);
        // The sum is 0.5, and halving a float lowers its exponent and keeps its fraction:
        // 0x3F005835 becomes 0x3E805835.
        EXPECT_EQ(std::bit_cast<uint32_t>(out.channels[0][0]), 0x3E805835u) << "mid of 0.3 and 0.2";
        for (size_t f = 0; f < kFrames; ++f) {
            const float left = in.channels[0][f];
            const float right = in.channels[1][f];
            // The sum is rounded to float before the gain is applied. Scaling the channels
            // separately and then adding could round differently in the last bit.
            const float sum = left + right;
            ASSERT_EQ(out.channels[0][f], sum * kEncoderGain)
                << "block " << block << " frame " << f;
            ASSERT_EQ(out.channels[1][f], left - right) << "block " << block << " frame " << f;
        }
    }
}

// Picks the module by its name, slash included, where other tests give the index 0. The report
// must then list the pins by the names the module gives them.
TEST(PxhostRender, DecoderFollowsItsArithmeticBitForBit) {
    ScratchFolder folder;
    const Signal in = stereoSignal();
    pxtest::writeWav(folder / "in.wav", in);
    for (const std::string& block : kBlocks) {
        const auto ran = runPxhost({"render", pluginPath("matrixdec"), "ZK_Mid/SideToStereo-A",
                                    "in.wav", "out.wav", "--block", block},
                                   folder);
        ASSERT_EQ(ran.status, 0) << ran.err;
        EXPECT_NE(ran.out.find("inputs Mid, Side -> outputs Left, Right"), std::string::npos);
        const Signal out = readWav(folder / "out.wav");
        ASSERT_EQ(out.channels.size(), 2u);
        for (size_t f = 0; f < kFrames; ++f) {
            ASSERT_EQ(out.channels[0][f], in.channels[0][f] + in.channels[1][f]) << f;
            ASSERT_EQ(out.channels[1][f], in.channels[0][f] - in.channels[1][f]) << f;
        }
    }
}

TEST(PxhostRender, ShapingBendsThroughTheCurve) {
    ScratchFolder folder;
    // Input, then the output of the curve X = 0, 2.5, 5, 7.5, 10 and Y = 0, 5, 7.5, 9, 10.
    const struct {
        float input;
        // The output is the curve's value less the input, with 1.0 of signal standing for 10 on
        // the curve. Input 0.6 is read at 6, gives 8.1 and so 0.81, and 0.81 - 0.6 = 0.21. Outside
        // the curve the output is 0.
        float output;
    } samples[] = {
        {0.25f, 0.25f},  // shaped 0.5 in the first segment
        {0.5f, 0.25f},   // X2 exactly: the second segment
        {0.6f, 0.21f},   // third segment: (6 - 5) / 2.5 x 1.5 + 7.5 = 8.1
        {1.0f, 0.0f},    // X5 exactly: the last segment includes its upper end
        {1.5f, 0.0f},    // outside the curve: unshaped
        {-0.5f, 0.0f},
    };
    // Starts with one empty channel, because zk_4Shaping has a single audio input; the loop fills
    // it with the table's inputs.
    Signal in{48000, {{}}};
    for (const auto& s : samples) {
        in.channels[0].push_back(s.input);
    }
    pxtest::writeWav(folder / "in.wav", in);
    // The six samples in blocks of 4 leave a last block of 2, so the curve is also applied across
    // a block boundary.
    const auto ran = runPxhost({"render",
                                pluginPath("utilkit"),
                                "zk_4Shaping",
                                "in.wav",
                                "out.wav",
                                "--set",
                                "X1=0",
                                "--set",
                                "X2=2.5",
                                "--set",
                                "X3=5",
                                "--set",
                                "X4=7.5",
                                "--set",
                                "X5=10",
                                "--set",
                                "Y1=0",
                                "--set",
                                "Y2=5",
                                "--set",
                                "Y3=7.5",
                                "--set",
                                "Y4=9",
                                "--set",
                                "Y5=10",
                                "--block",
                                "4"},
                               folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Signal out = readWav(folder / "out.wav");
    ASSERT_EQ(out.channels.size(), 1u);
    ASSERT_EQ(out.channels[0].size(), std::size(samples));
    for (size_t i = 0; i < std::size(samples); ++i) {
        // A tolerance is needed here, unlike in the matrix tests: the curve's division and the
        // decimal table values both round.
        EXPECT_NEAR(out.channels[0][i], samples[i].output, 1e-6) << "input " << samples[i].input;
    }
}

// Sets no points, so the curve is the one the module starts with.
TEST(PxhostRender, ShapingWithDefaultPointsIsSilentOutsideTheCurve) {
    ScratchFolder folder;
    Signal in{48000, {{0.0f, 0.5f, -0.5f, -6.5f, 1.0f, -0.05f}}};
    pxtest::writeWav(folder / "in.wav", in);
    const auto ran = runPxhost({"render", pluginPath("utilkit"), "1", "in.wav", "out.wav"}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Signal out = readWav(folder / "out.wav");
    // Outside the curve nothing is computed from the input, so these have to be exactly 0.
    for (const size_t outside : {1u, 3u, 4u}) {
        EXPECT_EQ(out.channels[0][outside], 0.0f) << outside;
    }
    // Inside, the sample goes through the curve and the input is then taken off. The default
    // points give back the input, so only a rounding error may be left.
    for (const size_t inside : {0u, 2u, 5u}) {
        EXPECT_NEAR(out.channels[0][inside], 0.0f, 1e-6) << inside;
    }
}

TEST(PxhostRender, ErrorsLeaveNoOutputFile) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "stereo.wav", stereoSignal());
    // This file exists but holds no sound, so it takes a different path to the same message as the
    // missing one.
    folder.write("text.wav", "not a sound file");
    const struct {
        // The first three are plug-in, module and input file; anything after them is an option.
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{pluginPath("utilkit"), "zk_4Shaping", "stereo.wav"},
         "stereo.wav has 2 channels but zk_4Shaping has 1 audio input (INPUT)"},
        {{pluginPath("utilkit"), "zk_Tick", "stereo.wav"},
         "zk_Tick has no audio outputs, so there is nothing to render"},
        {{pluginPath("matrixdec"), "0", "missing.wav"}, "cannot read sound file missing.wav"},
        {{pluginPath("matrixdec"), "0", "text.wav"}, "cannot read sound file text.wav"},
        {{pluginPath("utilkit"), "zk_4Shaping", "stereo.wav", "--set", "X1=low"},
         "\"low\" is not a value for pin 2 \"X1\" (float): it takes a number"},
        {{pluginPath("utilkit"), "zk_4Shaping", "stereo.wav", "--set", "Z9=1"},
         "no pin \"Z9\"; the pins are: 0 INPUT, 1 OUTPUT, 2 X1"},
        {{pluginPath("utilkit"), "zk_4Shaping", "stereo.wav", "--set", "INPUT=1"},
         "pin 0 \"INPUT\" is an audio stream, not a value to set"},
    };
    // The --set cases also feed a stereo file to a module with one input, yet they expect the
    // message about the setting. A bad setting therefore has to be reported even though the
    // channels do not fit either.
    for (const auto& c : cases) {
        std::vector<std::string> args{"render"};
        // The output name goes in after the third argument, which keeps the table free of it and
        // puts the options last.
        args.insert(args.end(), c.args.begin(), c.args.begin() + 3);
        args.push_back("out.wav");
        args.insert(args.end(), c.args.begin() + 3, c.args.end());
        const auto ran = runPxhost(args, folder);
        EXPECT_EQ(ran.status, 1) << c.message;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav")) << c.message;
    }
    // Here the input and the module are good and the output's folder is what is missing.
    const auto unwritable = runPxhost(
        {"render", pluginPath("matrixdec"), "0", "stereo.wav", "no/such/folder/out.wav"}, folder);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write no/such/folder/out.wav"), std::string::npos);
    // Counting the files also catches temporary ones with other names, left by this run or by the
    // cases above.
    EXPECT_EQ(folder.files().size(), 2u) << "only the two input files remain";
}

}  // namespace

namespace {

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// What the host notices while render, run and patch play is reported as validate reports
// it, a fault repeated every block once with its count: a write next to the stretch (the
// guard samples around it), a callback from another thread.
TEST(PxhostRender, HostFindingsAreReportedOnceWithTheirCount) {
    ScratchFolder folder;
    // 4800 frames in blocks of 480: ten processing calls.
    pxtest::writeWav(folder / "in.wav", {48000, {std::vector<float>(4800, 0.5f)}});
    // The patch wires the same faulty module between input and output under the name o, which is
    // why its finding carries the prefix "o: ".
    folder.write("overrun.toml", "[modules.o]\nplugin = \"" + pxtest::fixturePlugin("faulty") +
                                     "\"\nmodule = \"faulty_overrun\"\n[wires]\naudio = "
                                     "[\"in.0 -> o.In\", \"o.Out -> out.0\"]\n");
    const struct {
        std::vector<std::string> args;
        const char* finding;
    } cases[] = {
        {{"render", pxtest::fixturePlugin("faulty"), "faulty_overrun", "in.wav", "out.wav",
          "--block", "480"},
         "host finding: pin 1 \"Out\": a sample within 16 of the stretch written outside it "
         "(10 times)\n"},
        {{"patch", "overrun.toml", "in.wav", "out.wav", "--block", "480"},
         "host finding: o: pin 1 \"Out\": a sample within 16 of the stretch written outside "
         "it (10 times)\n"},
        {{"render", pxtest::fixturePlugin("realtime_faults"), "rt_other_thread", "in.wav",
          "out.wav", "--block", "480"},
         "host finding: host callback 3 made outside the host's call into the module or on "
         "another thread than it (10 times)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const pxtest::Ran ran = runPxhost(c.args, folder);
        // A finding is reported without failing the command.
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_NE(ran.out.find(c.finding), std::string::npos) << ran.out;
        // The text search above would also pass if the line came once per block; this count makes
        // sure that the ten faults share one line.
        EXPECT_EQ(occurrences(ran.out, "host finding"), 1u) << ran.out;
    }
}

}  // namespace
