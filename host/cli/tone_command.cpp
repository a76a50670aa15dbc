/*
 * Synthesises a sine test tone and saves it as a WAV file. The command line words become settings,
 * the settings become an interleaved Sound, and writeSound() stores it before a summary is
 * printed. A failed write leaves by exception, so neither the summary nor the return value 0 is
 * reached.
 */
#include "tone_command.h"

#include <cmath>
#include <iostream>
#include <numbers>

#include "arguments.h"
#include "sound_file.h"
#include "text_format.h"

namespace pxcli {
namespace {

constexpr const char* kSynopsis =
    "pxhost tone OUT.wav [--seconds S] [--rate R] [--channels N] [--frequency F]";
constexpr double kDefaultSeconds = 1.0;
constexpr double kMaxSeconds = 3600.0;
constexpr int64_t kDefaultRate = 48000;
constexpr int64_t kMinRate = 1;
constexpr int64_t kMaxRate = 768000;
constexpr int64_t kDefaultChannels = 2;
constexpr int64_t kMaxChannels = 64;
constexpr double kDefaultFrequency = 440.0;
// Channel k (from 0) is a sine of frequency F x (k + 1) and peak kLevel / (k + 1), so
// every channel differs from the others.
constexpr double kLevel = 0.5;

}  // namespace

int toneCommand(const std::vector<std::string>& words) {
    const Arguments args(
        words, {{"seconds", true}, {"rate", true}, {"channels", true}, {"frequency", true}});
    args.expectPositional(1, 1, kSynopsis);
    const double seconds = args.real("seconds", kDefaultSeconds, 0.0, kMaxSeconds);
    Sound sound;
    sound.rate = static_cast<int32_t>(args.integer("rate", kDefaultRate, kMinRate, kMaxRate));
    sound.channels =
        static_cast<int32_t>(args.integer("channels", kDefaultChannels, 1, kMaxChannels));
    // The upper bound is half the sample rate, the highest frequency that rate can represent, so
    // the rate has to be read first.
    const double frequency = args.real("frequency", kDefaultFrequency, 0.0, sound.rate / 2.0);
    // Rounds to the nearest whole frame, halves upward: 0.5 s at 11025 Hz is 5512.5, which gives
    // 5513 frames. Zero seconds gives no frames.
    const auto frames = static_cast<size_t>(std::llround(seconds * sound.rate));
    sound.samples.reserve(frames * static_cast<size_t>(sound.channels));
    for (size_t f = 0; f < frames; ++f) {
        // Taking the time from the frame index, not from a running sum, keeps rounding errors from
        // building up over a long tone.
        const double time = static_cast<double>(f) / sound.rate;
        // The channel loop is the inner one because Sound stores samples frame by frame.
        for (int32_t c = 0; c < sound.channels; ++c) {
            // With the defaults, channel 0 is 440 Hz at peak 0.5 and channel 1 is 880 Hz at peak
            // 0.25.
            const double harmonic = c + 1.0;
            sound.samples.push_back(
                static_cast<float>(kLevel / harmonic *
                                   std::sin(2.0 * std::numbers::pi * frequency * harmonic * time)));
        }
    }
    writeSound(args.positional()[0], sound);
    std::cout << "wrote " << args.positional()[0] << ": " << frames << " frames, "
              << counted(static_cast<size_t>(sound.channels), "channel", "channels") << ", "
              << sound.rate << " Hz, " << shortNumber(frequency) << " Hz sine x (channel + 1)\n";
    return 0;
}

}  // namespace pxcli
