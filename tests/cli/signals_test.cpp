// The signals pxhost makes: tone's levels and kinds, and render --rate's resampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::readWav;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

float peak(const std::vector<float>& samples) {
    float most = 0;
    for (const float sample : samples) {
        most = std::max(most, std::fabs(sample));
    }
    return most;
}

double decibels(double amplitude) { return 20.0 * std::log10(amplitude); }

// Rising zero crossings per second over the samples from `from` to the end less `from`
// (the resampler's edges left out).
double frequency(const std::vector<float>& samples, int rate, size_t from) {
    size_t first = 0;
    size_t last = 0;
    size_t rises = 0;
    for (size_t i = from + 1; i + from < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            first = rises == 0 ? i : first;
            last = i;
            ++rises;
        }
    }
    return rises < 2 ? 0 : (rises - 1) * static_cast<double>(rate) / (last - first);
}

TEST(PxhostTone, ChannelZeroPeaksAtTheLevelAndEachChannelBelowIt) {
    ScratchFolder folder;
    const struct {
        std::vector<std::string> shape;
        double level_db;
        double within_db;  // noise reaches its bound only nearly
    } cases[] = {
        {{}, -6.0, 0.01},
        {{"--sweep", "20:20000"}, -3.0, 0.01},
        {{"--noise", "white"}, -1.0, 0.1},
        {{"--noise", "pink"}, -12.0, 3.0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"tone", "t.wav",   "--bits",
                                      "32",   "--level", std::to_string(c.level_db)};
        args.insert(args.end(), c.shape.begin(), c.shape.end());
        const auto ran = runPxhost(args, folder);
        ASSERT_EQ(ran.status, 0) << ran.err;
        const auto tone = readWav(folder / "t.wav");
        ASSERT_EQ(tone.channels.size(), 2U);
        const std::string what = c.shape.empty() ? "sine" : c.shape.back();
        EXPECT_LE(decibels(peak(tone.channels[0])), c.level_db + 1e-4) << what;
        EXPECT_NEAR(decibels(peak(tone.channels[0])), c.level_db, c.within_db) << what;
        EXPECT_LE(peak(tone.channels[1]), peak(tone.channels[0]) / 2 + 1e-6) << what;
    }
}

TEST(PxhostRender, RateResamplesTheInputKeepingItsFrequency) {
    ScratchFolder folder;
    constexpr double kHz = 1000;
    constexpr size_t kEdge = 500;  // frames at each end the filter still settles in
    // Two channels: the decoder's Mid (a sine at kHz) and Side (its harmonic, smaller).
    ASSERT_EQ(runPxhost({"tone", "in.wav", "--bits", "32", "--frequency", "1000"}, folder).status,
              0);
    const auto ran = runPxhost(
        {"render", pluginPath("matrixdec"), "0", "in.wav", "out.wav", "--rate", "44100"}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("resampled from 48000 Hz (libsoxr, high quality)"), std::string::npos)
        << ran.out;
    const auto in = readWav(folder / "in.wav");
    const auto out = readWav(folder / "out.wav");
    EXPECT_EQ(out.rate, 44100);
    EXPECT_NEAR(static_cast<double>(out.channels[0].size()), 44100.0, 1.0);
    // Left = Mid + Side: the sum of the two sines, the same wave at the new rate.
    std::vector<float> left_in(in.channels[0].size());
    for (size_t f = 0; f < left_in.size(); ++f) {
        left_in[f] = in.channels[0][f] + in.channels[1][f];
    }
    EXPECT_NEAR(frequency(out.channels[0], out.rate, kEdge), frequency(left_in, in.rate, kEdge),
                kHz * 1e-3);
    EXPECT_NEAR(peak(out.channels[0]), peak(left_in), 0.01);
}

}  // namespace
