/*
 * Writes a test signal (sines, a sweep or noise) to a sound file or to standard output.
 * toneCommand reads the options in order of need: the rate comes before the signal's shape,
 * because the Nyquist frequency limits the frequencies allowed. signalShape turns the options into
 * a SignalShape, from which TestSignal computes the samples and signalText words the closing line.
 * Samples are made and written in stretches, so memory use does not grow with the length. The
 * writer is created after the options have been checked, so a bad value ends the command before
 * the output is opened.
 */
#include "commands/tone_command.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <tuple>

#include "arguments.h"
#include "cli_error.h"
#include "engine/play_defaults.h"
#include "io/sound_file.h"
#include "io/test_signal.h"
#include "text/progress.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

constexpr double kDefaultSeconds = 1.0;
constexpr double kMaxSeconds = 3600.0;
constexpr int64_t kDefaultChannels = 2;
constexpr int64_t kMaxChannels = 64;
constexpr double kDefaultFrequency = 440.0;
// Channel 0's peak, in dB of full scale (half of it: -6.02 dB).
constexpr double kDbPerBel = 20.0;
// Computed at startup, as std::log10 is not a constexpr function here. It must stay above
// kToneUsage, whose help text reads it: objects in one source file are initialized in the order
// they are defined.
const double kDefaultLevelDb = kDbPerBel * std::log10(0.5);
// A finite floor, so silence cannot be asked for as minus infinity: -200 dB gives a peak of
// 10^(-200 / 20) = 1e-10.
constexpr double kLeastLevelDb = -200.0;
// Frames computed and written at a time.
constexpr size_t kStretchFrames = 1 << 16;

// Decibels to the hundredth, as people read them.
std::string dbText(double db) { return shortNumber(std::round(db * 100.0) / 100.0); }

// F1:F2, each within 0 (excluded) and the Nyquist frequency; throws UsageError.
std::pair<double, double> sweepRange(const std::string& text, int32_t rate) {
    // The first number has to end exactly at the colon and the second at the end of the text.
    // "20:20000" passes at 48000 Hz, where the limit is 24000; "20x:100" stops at the x and fails.
    const size_t colon = text.find(':');
    char* end = nullptr;
    const double from = std::strtod(text.c_str(), &end);
    const bool from_whole = colon != std::string::npos && end == text.c_str() + colon;
    const double to = from_whole ? std::strtod(text.c_str() + colon + 1, &end) : 0.0;
    const double nyquist = rate / 2.0;
    // Without a whole first number the test ends before looking at end. An empty side, as in "20:"
    // or ":100", parses as 0 and fails the range test. The comparisons are written as negated
    // passes so that NaN, which compares false, is refused too.
    if (!from_whole || *end != '\0' || !(from > 0 && from <= nyquist) ||
        !(to > 0 && to <= nyquist)) {
        throw UsageError("--sweep wants F1:F2, two frequencies above 0 and up to " +
                         shortNumber(nyquist) + " Hz, not \"" + text + "\"");
    }
    return {from, to};
}

// Expects a rate already checked, since it halves it for the frequency limits. The level becomes a
// linear peak: 0 dB gives 1.0, -20 dB gives 0.1 and the default gives 0.5. Throws UsageError for
// options that clash or cannot be read.
SignalShape signalShape(const Arguments& args, int32_t rate, double seconds, double level_db) {
    SignalShape shape;
    shape.peak = std::pow(10.0, level_db / kDbPerBel);
    shape.seconds = seconds;
    // Counts the options given, not their values, so --frequency with its default value still
    // clashes with --sweep.
    const int chosen = (args.value("frequency") ? 1 : 0) + (args.value("sweep") ? 1 : 0) +
                       (args.value("noise") ? 1 : 0);
    if (chosen > 1) {
        throw UsageError("--frequency, --sweep and --noise exclude each other");
    }
    if (const auto sweep = args.value("sweep")) {
        shape.kind = SignalKind::kSweep;
        std::tie(shape.from_hz, shape.to_hz) = sweepRange(*sweep, rate);
    } else if (const auto noise = args.value("noise")) {
        if (*noise != "white" && *noise != "pink") {
            throw UsageError("--noise wants white or pink, not \"" + *noise + "\"");
        }
        shape.kind = *noise == "white" ? SignalKind::kWhite : SignalKind::kPink;
    } else {
        // A plain sine leaves the kind as SignalShape sets it; signalText words any kind other
        // than sweep and noise as a sine.
        shape.from_hz = args.real("frequency", kDefaultFrequency, 0.0, rate / 2.0);
    }
    return shape;
}

std::string signalText(const SignalShape& shape) {
    switch (shape.kind) {
    case SignalKind::kSweep:
        return "sweep from " + shortNumber(shape.from_hz) + " to " + shortNumber(shape.to_hz) +
               " Hz";
    case SignalKind::kWhite:
        return "white noise";
    case SignalKind::kPink:
        return "pink noise";
    default:
        return shortNumber(shape.from_hz) + " Hz sine x (channel + 1)";
    }
}

}  // namespace

const CommandUsage kToneUsage{
    "tone",
    "pxhost tone OUT [--seconds S] [--rate R] [--channels N] [--level DB] [--frequency F | "
    "--sweep F1:F2 | --noise white|pink] [--bits 16|24|32]",
    "write a test signal",
    {{"seconds", "S", "the length (default " + shortNumber(kDefaultSeconds) + ")"},
     {"rate", "R", "the sample rate in Hz (default " + shortNumber(kDefaultRate) + ")"},
     {"channels", "N", "how many channels (default " + std::to_string(kDefaultChannels) + ")"},
     {"level", "DB",
      "channel 0's peak in dB of full scale, channel k's the level / (k + 1) (default " +
          dbText(kDefaultLevelDb) + ")"},
     {"frequency", "F",
      "a sine of F Hz, channel k's of F x (k + 1) (default " + shortNumber(kDefaultFrequency) +
          ")"},
     {"sweep", "F1:F2", "an exponential sweep from F1 to F2 Hz over the length instead"},
     {"noise", "white|pink", "white or pink noise, from a fixed seed, instead"},
     {"bits", "16|24|32", "integer (16, 24) or float (32) samples (default: the format's own)"}},
    "pxhost tone in.wav --seconds 2"};

// Throws on bad options; otherwise it writes the whole signal, finishes the writer and then
// reports what was written.
int toneCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kToneUsage.options);
    args.expectPositional(kToneUsage.synopsis);
    const std::string& path = args.positional()[0];
    std::optional<int32_t> bits;
    if (args.value("bits")) {
        // The range here merely keeps the number within int32_t and not negative. The depth goes
        // to formatForPath together with the path; without the option, bits stays empty and the
        // format's own depth applies.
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
    const double level_db = args.real("level", kDefaultLevelDb, kLeastLevelDb, 0.0);
    const SignalShape shape = signalShape(args, rate, seconds, level_db);
    // Rounds to the nearest frame: 0.5 s at 44101 Hz is 22050.5, which becomes 22051. A length of
    // 0 skips the loop, yet the writer is still finished.
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    SoundWriter writer(path, format, rate, static_cast<int32_t>(channels));
    TestSignal signal(shape, rate, channels);
    std::vector<float> stretch;
    Progress progress("pxhost tone", frames, verbosity() == Verbosity::kQuiet);
    // The last stretch takes what is left: 100000 frames go as 65536 and then 34464. The vector is
    // cleared each time but keeps its storage, and the counts passed on are frames, not single
    // samples.
    for (size_t start = 0; start < frames; start += kStretchFrames) {
        const size_t count = std::min(kStretchFrames, frames - start);
        stretch.clear();
        signal.next(stretch, count);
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
            << signalText(shape) << ", peak " << dbText(level_db) << " dBFS\n";
    }
    return 0;
}

}  // namespace pxcli
