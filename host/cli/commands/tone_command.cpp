/*
 * Writes a test signal to a sound file: a sine, a sweep or noise. The command line is turned into
 * a SignalShape, with the limits that depend on the sample rate checked here. TestSignal then
 * computes the sound stretch by stretch and SoundWriter takes each stretch, so memory use does not
 * grow with the length. The writer is created only after the options are checked, and the closing
 * line is printed only after the writer has finished.
 */
#include "commands/tone_command.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <tuple>

#include "commands/arguments.h"
#include "commands/option_table.h"
#include "engine/play_defaults.h"
#include "io/sound_file.h"
#include "io/test_signal.h"
#include "text/cli_error.h"
#include "text/progress.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

// Channel 0's peak, in dB of full scale (half of it: -6.02 dB).
constexpr double kDbPerBel = 20.0;
// The factor 20 is the one for amplitudes: 20 * log10(0.5) is about -6.02, and signalShape turns
// it back into a peak of 0.5.
const double kDefaultLevelDb = kDbPerBel * std::log10(0.5);
// Frames computed and written at a time.
constexpr size_t kStretchFrames = 1 << 16;

// Decibels to the hundredth, as people read them.
std::string dbText(double db) { return shortNumber(std::round(db * 100.0) / 100.0); }

// F1:F2, each within 0 (excluded) and the Nyquist frequency; throws UsageError.
std::pair<double, double> sweepRange(const std::string& text, int32_t rate) {
    const size_t colon = text.find(':');
    char* end = nullptr;
    const double from = std::strtod(text.c_str(), &end);
    // The first number must end exactly at the colon, so "20x:100" is refused. The test for npos
    // comes first, since without a colon there is no position to compare with.
    const bool from_whole = colon != std::string::npos && end == text.c_str() + colon;
    const double to = from_whole ? std::strtod(text.c_str() + colon + 1, &end) : 0.0;
    const double nyquist = rate / 2.0;
    // The ranges are written as negated "inside" tests, so a NaN fails them too. They also catch a
    // missing number, which strtod reads as 0: ":100" and "20:" both end here. At 48000 Hz,
    // "20:24000" passes and "20:24001" does not.
    if (!from_whole || *end != '\0' || !(from > 0 && from <= nyquist) ||
        !(to > 0 && to <= nyquist)) {
        throw UsageError("--sweep wants F1:F2, two frequencies above 0 and up to " +
                         shortNumber(nyquist) + " Hz, not \"" + text + "\"");
    }
    return {from, to};
}

SignalShape signalShape(const Arguments& args, int32_t rate, double seconds, double level_db) {
    SignalShape shape;
    shape.peak = std::pow(10.0, level_db / kDbPerBel);
    shape.seconds = seconds;
    // Counts what was typed; none is fine and means a sine.
    const int chosen = (args.value("frequency") ? 1 : 0) + (args.value("sweep") ? 1 : 0) +
                       (args.value("noise") ? 1 : 0);
    if (chosen > 1) {
        throw UsageError("--frequency, --sweep and --noise exclude each other");
    }
    if (const auto sweep = args.value("sweep")) {
        shape.kind = SignalKind::kSweep;
        std::tie(shape.from_hz, shape.to_hz) = sweepRange(*sweep, rate);
    } else if (const auto noise = args.value("noise")) {
        // Whatever is not "white" becomes pink, so a further noise word in the option's choices
        // needs a branch here.
        shape.kind = *noise == "white" ? SignalKind::kWhite : SignalKind::kPink;
    } else {
        // The kind is left at the default of SignalShape, which signalText describes as a sine in
        // its default case.
        shape.from_hz = *args.number("frequency");
        // The bound that depends on the run's rate: the Nyquist frequency.
        if (shape.from_hz > rate / 2.0) {
            throw UsageError("--frequency wants a number from 0 to " + shortNumber(rate / 2.0) +
                             " Hz, not \"" + args.value("frequency").value_or("") + "\"");
        }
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
    {&kToneSecondsOption, &kRateOption, &kChannelsOption, &kLevelOption, &kFrequencyOption,
     &kSweepOption, &kNoiseOption, &kBitsOption},
    "pxhost tone in.wav --seconds 2"};

int toneCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kToneUsage.options);
    args.expectPositional(kToneUsage.synopsis);
    const std::string& path = args.positional()[0];
    const SoundFormat format = formatForPath(path, sampleBits(args));
    const double seconds = *args.number("seconds");
    const double typed_rate = args.number("rate", kDefaultRate);
    // Whole rates only: a file's header holds an integer.
    if (typed_rate != std::floor(typed_rate)) {
        throw UsageError("--rate wants a whole number of Hz for a file's header, not \"" +
                         args.value("rate").value_or("") + "\"");
    }
    const auto rate = static_cast<int32_t>(typed_rate);
    const auto channels = static_cast<size_t>(*args.whole("channels"));
    const double level_db = args.number("level", kDefaultLevelDb);
    const SignalShape shape = signalShape(args, rate, seconds, level_db);
    // Rounded to the nearest frame: 0.5 s at 44100 Hz gives 22050. A length below half a frame
    // gives 0, and the loop is then skipped.
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    SoundWriter writer(path, format, rate, static_cast<int32_t>(channels));
    TestSignal signal(shape, rate, channels);
    std::vector<float> stretch;
    Progress progress("pxhost tone", frames, verbosity() == Verbosity::kQuiet);
    for (size_t start = 0; start < frames; start += kStretchFrames) {
        // The last stretch may be shorter: 96000 frames are written as 65536 and then 30464.
        const size_t count = std::min(kStretchFrames, frames - start);
        // Emptied before each stretch, so that data() starts with this stretch's frames; the
        // memory is kept for the next one.
        stretch.clear();
        signal.next(stretch, count);
        writer.write(stretch.data(), count);
        progress.update(start + count);
    }
    progress.finish();
    // Comes before the report, so a failure thrown while completing the file is not preceded by a
    // line saying it was written.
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
