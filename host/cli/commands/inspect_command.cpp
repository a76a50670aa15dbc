/*
 * Reads a sound file from start to end in blocks, gathers figures for each channel and prints them
 * as a text table or as JSON. With a reference file, its channel and frame counts are compared
 * before the sample loop starts, so that both files can be walked in step with the same indices.
 * The printers take the reader as well as the figures, because the format details come from it.
 * The truncation warning comes after the loop, when the number of frames really read is known.
 */
#include "commands/inspect_command.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

#include "commands/arguments.h"
#include "commands/option_table.h"
#include "io/sound_file.h"
#include "text/cli_error.h"
#include "text/text_format.h"
#include "text/text_table.h"
#include "validate/json_writer.h"

namespace pxcli {
namespace {

// Frames read at a time: the file's length takes no memory.
constexpr size_t kStretchFrames = 1 << 16;

// Each channel's figures over the whole file, gathered stretch by stretch.
struct ChannelFigures {
    float peak = 0.0f;  // of the finite samples
    uint64_t nan = 0;
    uint64_t infinite = 0;
    // Kept in double, as the subtraction is done; it stays 0 without a reference.
    double largest_difference = 0.0;
    // The first frame that reached the largest difference. It is also 0 when no difference was
    // recorded, so read it together with the difference.
    uint64_t difference_frame = 0;
};

// What inspect found, printed as text or as JSON.
struct Inspection {
    // Outer index is the frame, inner the channel; shorter than asked for when the file has fewer
    // frames.
    std::vector<std::vector<float>> first_frames;
    // One entry per channel, the index being the channel number.
    std::vector<ChannelFigures> figures;
};

std::string describe(const SoundReader& sound, const std::string& name) {
    // A bit count of zero or less is left out of the line.
    const int32_t bits = sound.bits();
    return name + ": " + std::to_string(sound.frames()) + " frames, " +
           counted(static_cast<size_t>(sound.channels()), "channel", "channels") + ", " +
           std::to_string(sound.rate()) + " Hz, " + sound.encoding() +
           (bits > 0 ? ", " + std::to_string(bits) + " bits" : std::string());
}

void printText(const SoundReader& sound, const std::string& path, const Inspection& found,
               const std::optional<std::string>& against) {
    std::cout << describe(sound, path) << '\n';
    std::vector<std::string> header{"FRAME"};
    // The columns come from the figures, which exist for each channel even when no frame was read,
    // so an empty file still gets a full header.
    for (size_t c = 0; c < found.figures.size(); ++c) {
        header.push_back("CHANNEL " + std::to_string(c));
    }
    TextTable samples(header);
    for (size_t f = 0; f < found.first_frames.size(); ++f) {
        std::vector<std::string> row{std::to_string(f)};
        for (const float sample : found.first_frames[f]) {
            row.push_back(shortNumber(sample));
        }
        samples.add(row);
    }
    // These three rows go into the same table as the samples, with their label in the FRAME
    // column, so each figure lines up under its channel.
    std::vector<std::string> peaks{"peak"};
    std::vector<std::string> nans{"NaN"};
    std::vector<std::string> infinities{"infinite"};
    for (const ChannelFigures& figure : found.figures) {
        peaks.push_back(shortNumber(figure.peak));
        nans.push_back(std::to_string(figure.nan));
        infinities.push_back(std::to_string(figure.infinite));
    }
    samples.add(peaks);
    samples.add(nans);
    samples.add(infinities);
    samples.printAligned(std::cout, "  ");
    if (against) {
        std::cout << "difference from " << *against << ":\n";
        TextTable table({"CHANNEL", "LARGEST |DIFFERENCE|", "AT FRAME"});
        for (size_t c = 0; c < found.figures.size(); ++c) {
            table.add({std::to_string(c), shortNumber(found.figures[c].largest_difference),
                       std::to_string(found.figures[c].difference_frame)});
        }
        table.printAligned(std::cout, "  ");
    }
}

void printJson(const SoundReader& sound, const std::string& path, const Inspection& found,
               const std::optional<std::string>& against) {
    validate::JsonWriter json(std::cout);
    json.beginObject();
    json.member("path", path);
    // Clamped before the cast: a count of -1 would otherwise turn into 18446744073709551615.
    json.member("frames", static_cast<uint64_t>(std::max<int64_t>(sound.frames(), 0)));
    json.member("truncated", sound.truncated());
    json.member("channels", sound.channels());
    json.member("rate", sound.rate());
    json.member("encoding", sound.encoding());
    json.member("bits", sound.bits());
    json.key("first_frames");
    json.beginArray();
    // One inner array per frame, in channel order: two stereo frames give [[a0, b0], [a1, b1]].
    for (const std::vector<float>& frame : found.first_frames) {
        json.beginArray();
        for (const float sample : frame) {
            json.value(sample);
        }
        json.endArray();
    }
    json.endArray();
    // This key and the two difference keys below appear only with a reference, so a consumer can
    // tell "not compared" from a difference of 0.
    if (against) {
        json.member("against", *against);
    }
    json.key("channel_figures");
    json.beginArray();
    for (const ChannelFigures& figure : found.figures) {
        json.beginObject();
        json.member("peak", figure.peak);
        json.member("nan", figure.nan);
        json.member("infinite", figure.infinite);
        if (against) {
            json.member("largest_difference", static_cast<float>(figure.largest_difference));
            json.member("difference_frame", figure.difference_frame);
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
    std::cout << '\n';
}

// REF, of the file's shape; nothing without --against.
std::unique_ptr<SoundReader> openReference(const std::optional<std::string>& against,
                                           const SoundReader& sound) {
    if (!against) {
        // The null pointer is what tells the reading loop to compare nothing.
        return nullptr;
    }
    auto reference = std::make_unique<SoundReader>(*against);
    // Both files are indexed by the same frame and channel, so these two counts must agree. Rate
    // and encoding are not compared.
    if (reference->channels() != sound.channels() || reference->frames() != sound.frames()) {
        throw CliError(*against + " has " + std::to_string(reference->channels()) +
                       " channels and " + std::to_string(reference->frames()) +
                       " frames; the file has " + std::to_string(sound.channels()) + " and " +
                       std::to_string(sound.frames()));
    }
    return reference;
}

// One sample into its channel's figures, against REF's where there is one.
void tally(ChannelFigures& figure, float sample, const float* reference, uint64_t position) {
    // Non-finite samples are counted apart, since a single infinity would otherwise become the
    // peak and hide the finite ones.
    if (std::isnan(sample)) {
        ++figure.nan;
    } else if (std::isinf(sample)) {
        ++figure.infinite;
    } else {
        // The peak is a magnitude: samples of 0.5 and -0.8 give 0.8.
        figure.peak = std::max(figure.peak, std::fabs(sample));
    }
    if (reference != nullptr) {
        // The sample is widened first, so the subtraction runs in double and a tiny value is not
        // rounded away beside a large one.
        const double difference = std::fabs(double{sample} - *reference);
        // Strictly greater, so the earliest of equal differences keeps its frame. A NaN difference
        // compares false and leaves both fields as they were.
        if (difference > figure.largest_difference) {
            figure.largest_difference = difference;
            figure.difference_frame = position;
        }
    }
}

// Reads the whole file: its first `shown` frames and each channel's figures.
Inspection inspectFrames(SoundReader& sound, SoundReader* reference, uint64_t shown,
                         const std::string& path, const std::string& reference_path) {
    const auto channels = static_cast<size_t>(sound.channels());
    Inspection found;
    // Sized before reading, so that a file without frames still reports zeros for each channel.
    found.figures.resize(channels);
    // Samples are interleaved: for stereo this is 65536 * 2 = 131072 floats, whatever the file's
    // length.
    std::vector<float> stretch(kStretchFrames * channels);
    // Left empty without a reference; the null checks below keep it from being indexed then.
    std::vector<float> reference_stretch(reference ? stretch.size() : 0);
    uint64_t position = 0;
    // Ends when a read gives 0 frames. A read may be short, so the loops below go by the count
    // returned: with full reads, 70000 frames arrive as 65536 and then 4464.
    while (const size_t frames = sound.read(stretch.data(), kStretchFrames)) {
        // Asks for just as many frames as the file gave, which keeps the two in step. The counts
        // matched at opening, but the data itself can still run out early.
        if (reference && reference->read(reference_stretch.data(), frames) != frames) {
            throw CliError(reference_path + " ends before " + path);
        }
        // The index f restarts with each stretch while position runs on: f = 0 of a second
        // stretch, after a full first one, is frame 65536.
        for (size_t f = 0; f < frames; ++f, ++position) {
            // With two channels, frame 3 starts at element 6.
            const float* frame = &stretch[f * channels];
            if (position < shown) {
                found.first_frames.emplace_back(frame, frame + channels);
            }
            for (size_t c = 0; c < channels; ++c) {
                tally(found.figures[c], frame[c],
                      reference ? &reference_stretch[f * channels + c] : nullptr, position);
            }
        }
    }
    return found;
}

}  // namespace

// Only the addresses of the option rows are stored here, so this object does not depend on the
// rows being initialised first. The synopsis is also what the positional words are checked
// against, so changing it changes what the command accepts.
const CommandUsage kInspectUsage{
    "inspect",
    "pxhost inspect FILE [--frames N] [--against REF] [--json]",
    "show a sound file's format, samples, peaks and non-finite samples",
    {&kFramesOption, &kAgainstOption, &kJsonOption},
    "pxhost inspect out.wav --frames 4"};

int inspectCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kInspectUsage.options);
    // Has to come before the first positional word is taken, as it throws when FILE is missing.
    args.expectPositional(kInspectUsage.synopsis);
    const std::string& path = args.positional()[0];
    SoundReader sound(path);
    // Dereferenced without a test, which relies on the row of --frames having a default value.
    const auto shown = static_cast<uint64_t>(*args.whole("frames"));
    const auto against = args.value("against");
    const std::unique_ptr<SoundReader> reference = openReference(against, sound);
    const Inspection found =
        inspectFrames(sound, reference.get(), shown, path, against.value_or(""));
    // Checked only after the whole file was read, so framesRead() is the final count. The warning
    // goes to standard error, which keeps JSON on standard output parseable, and the exit status
    // stays 0.
    if (sound.truncated()) {
        std::cerr << "pxhost inspect: warning: " << path << " is shorter than its header says; "
                  << sound.framesRead() << " frames found\n";
    }
    if (args.flag("json")) {
        printJson(sound, path, found, against);
    } else {
        printText(sound, path, found, against);
    }
    return 0;
}

}  // namespace pxcli
