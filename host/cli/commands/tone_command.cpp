#include "commands/tone_command.h"

#include <cmath>
#include <iostream>
#include <numbers>
#include <optional>

#include "arguments.h"
#include "engine/play_defaults.h"
#include "io/sound_file.h"
#include "text/progress.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

constexpr double kDefaultSeconds = 1.0;
constexpr double kMaxSeconds = 3600.0;
constexpr int64_t kDefaultChannels = 2;
constexpr int64_t kMaxChannels = 64;
constexpr double kDefaultFrequency = 440.0;
// Channel k (from 0) is a sine of frequency F x (k + 1) and peak kLevel / (k + 1), so
// every channel differs from the others.
constexpr double kLevel = 0.5;
// Frames computed and written at a time.
constexpr size_t kStretchFrames = 1 << 16;

}  // namespace

const CommandUsage kToneUsage{
    "tone",
    "pxhost tone OUT [--seconds S] [--rate R] [--channels N] [--frequency F] [--bits 16|24|32]",
    "write a test signal",
    {{"seconds", "S", "the length (default " + shortNumber(kDefaultSeconds) + ")"},
     {"rate", "R", "the sample rate in Hz (default " + shortNumber(kDefaultRate) + ")"},
     {"channels", "N", "how many channels (default " + std::to_string(kDefaultChannels) + ")"},
     {"frequency", "F",
      "the sine's frequency in Hz (default " + shortNumber(kDefaultFrequency) + ")"},
     {"bits", "16|24|32", "integer (16, 24) or float (32) samples (default: the format's own)"}},
    "pxhost tone in.wav --seconds 2 --channels 1"};

int toneCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kToneUsage.options);
    args.expectPositional(kToneUsage.synopsis);
    const std::string& path = args.positional()[0];
    std::optional<int32_t> bits;
    if (args.value("bits")) {
        bits = static_cast<int32_t>(args.integer("bits", 0, 0, INT32_MAX));
    }
    const SoundFormat format = formatForPath(path, bits);
    const double seconds = args.real("seconds", kDefaultSeconds, 0.0, kMaxSeconds);
    // Whole rates only: a file's header holds an integer.
    const auto rate = static_cast<int32_t>(args.integer("rate", static_cast<int64_t>(kDefaultRate),
                                                        static_cast<int64_t>(kMinRate),
                                                        static_cast<int64_t>(kMaxRate)));
    const auto channels =
        static_cast<size_t>(args.integer("channels", kDefaultChannels, 1, kMaxChannels));
    const double frequency = args.real("frequency", kDefaultFrequency, 0.0, rate / 2.0);
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    SoundWriter writer(path, format, rate, static_cast<int32_t>(channels));
    std::vector<float> stretch;
    Progress progress("pxhost tone", frames, verbosity() == Verbosity::kQuiet);
    for (size_t start = 0; start < frames; start += kStretchFrames) {
        const size_t count = std::min(kStretchFrames, frames - start);
        stretch.clear();
        for (size_t f = start; f < start + count; ++f) {
            const double time = static_cast<double>(f) / rate;
            for (size_t c = 0; c < channels; ++c) {
                const double harmonic = static_cast<double>(c) + 1.0;
                stretch.push_back(static_cast<float>(
                    kLevel / harmonic *
                    std::sin(2.0 * std::numbers::pi * frequency * harmonic * time)));
            }
        }
        writer.write(stretch.data(), count);
        progress.update(start + count);
    }
    progress.finish();
    writer.finish();
    if (verbosity() != Verbosity::kQuiet) {
        // With the sound on standard output, the line goes to standard error.
        (path == kStandardStream ? std::cerr : std::cout)
            << "wrote " << path << ": " << frames << " frames, "
            << counted(channels, "channel", "channels") << ", " << rate << " Hz, "
            << shortNumber(frequency) << " Hz sine x (channel + 1)\n";
    }
    return 0;
}

}  // namespace pxcli
