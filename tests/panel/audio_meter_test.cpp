// The panel's meters: levels, the goniometer's points and the correlation of a pair, as
// the panel's thread takes them from what the audio thread wrote.
#include "panel/audio_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pxcli {
namespace {

// Frames of a pair: left = a x s, right = b x s over a square wave s of amplitude 1.
std::vector<float> pair(size_t frames, float a, float b) {
    std::vector<float> frames_out;
    for (size_t f = 0; f < frames; ++f) {
        const float s = f % 2 == 0 ? 1.0F : -1.0F;
        frames_out.push_back(a * s);
        frames_out.push_back(b * s);
    }
    return frames_out;
}

TEST(AudioMeter, LevelsAndCorrelationOfWhatWasWrittenSinceTheLastReading) {
    const struct {
        float left;
        float right;
        float correlation;
    } cases[] = {
        {0.5F, 0.5F, 1.0F},    // mono: all mid
        {0.5F, -0.5F, -1.0F},  // out of phase: all side
        {0.5F, 0.25F, 1.0F},   // in phase, one side louder
        {0.5F, 0.0F, 0.0F},    // one channel silent: no correlation to speak of
    };
    for (const auto& c : cases) {
        AudioMeter meter(2);
        const std::vector<float> frames = pair(512, c.left, c.right);
        meter.write(frames.data(), 256);
        meter.write(frames.data() + 512, 256);
        const MeterReading reading = meter.take();
        ASSERT_EQ(reading.channels.size(), 2U);
        EXPECT_FLOAT_EQ(reading.channels[0].peak, c.left);
        EXPECT_FLOAT_EQ(reading.channels[1].peak, std::fabs(c.right));
        EXPECT_FLOAT_EQ(reading.channels[0].rms, c.left);  // a square wave's RMS is its peak
        EXPECT_TRUE(reading.stereo);
        EXPECT_NEAR(reading.correlation, c.correlation, 1e-6) << c.left << " " << c.right;
        ASSERT_FALSE(reading.points.empty());
        // (side, mid) of the first point, a frame where s = 1.
        EXPECT_FLOAT_EQ(reading.points[0][0], (c.left - c.right) / 2);
        EXPECT_FLOAT_EQ(reading.points[0][1], (c.left + c.right) / 2);

        // Nothing written since: silence, and no point shown twice.
        const MeterReading after = meter.take();
        EXPECT_EQ(after.channels[0].peak, 0.0F);
        EXPECT_EQ(after.channels[0].rms, 0.0F);
        EXPECT_TRUE(after.points.empty());
    }
}

TEST(AudioMeter, AReaderThatFallsBehindGetsTheLatestRingNotMore) {
    AudioMeter meter(2);
    const std::vector<float> frames = pair(48000, 0.5F, 0.5F);
    meter.write(frames.data(), 48000);
    EXPECT_EQ(meter.take().points.size(), kScopePoints);
}

TEST(AudioMeter, OneChannelHasNoGoniometerAndChannelsBeyondTheMeteredPass) {
    AudioMeter mono(1);
    const std::vector<float> one(64, 0.25F);
    mono.write(one.data(), one.size());
    const MeterReading reading = mono.take();
    EXPECT_FALSE(reading.stereo);
    EXPECT_TRUE(reading.points.empty());
    EXPECT_FLOAT_EQ(reading.channels.at(0).peak, 0.25F);

    const auto wide = static_cast<int32_t>(kMeteredChannels + 2);
    AudioMeter many(wide);
    const std::vector<float> frames(static_cast<size_t>(wide) * 16, 0.1F);
    many.write(frames.data(), 16);
    EXPECT_EQ(many.take().channels.size(), kMeteredChannels);
}

}  // namespace
}  // namespace pxcli
