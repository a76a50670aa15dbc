/*
 * Prints a sound file as a table, with one row per leading frame and a closing row of channel
 * peaks, and on request compares it with a reference file. The whole sound is read before anything
 * is printed, and the comparison comes last, as a second table with one row per channel.
 */
#include "inspect_command.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "arguments.h"
#include "cli_error.h"
#include "sound_file.h"
#include "text_format.h"
#include "text_table.h"

namespace pxcli {
namespace {

constexpr const char* kSynopsis = "pxhost inspect FILE.wav [--frames N] [--against REF.wav]";
constexpr int64_t kDefaultFrames = 8;
constexpr int64_t kMaxFrames = 1000000;

void printDifference(const Sound& sound, const Sound& reference, const std::string& name) {
    // The loops below index both sounds with the same frame and channel, so the shapes must match
    // first. Sample rates are not compared.
    if (reference.channels != sound.channels || reference.frames() != sound.frames()) {
        throw CliError(name + " has " + std::to_string(reference.channels) + " channels and " +
                       std::to_string(reference.frames()) + " frames; the file has " +
                       std::to_string(sound.channels) + " and " + std::to_string(sound.frames()));
    }
    std::cout << "difference from " << name << ":\n";
    TextTable table({"CHANNEL", "LARGEST |DIFFERENCE|", "AT FRAME"});
    for (int32_t c = 0; c < sound.channels; ++c) {
        double largest = 0.0;
        size_t at = 0;
        for (size_t f = 0; f < sound.frames(); ++f) {
            const double difference = std::fabs(double{sound.at(f, c)} - reference.at(f, c));
            // Strictly greater keeps the earliest frame among equal differences. A channel that
            // matches throughout shows 0 at frame 0, and a NaN difference never counts.
            if (difference > largest) {
                largest = difference;
                at = f;
            }
        }
        table.add({std::to_string(c), shortNumber(largest), std::to_string(at)});
    }
    table.printAligned(std::cout, "  ");
}

}  // namespace

int inspectCommand(const std::vector<std::string>& words) {
    const Arguments args(words, {{"frames", true}, {"against", true}});
    args.expectPositional(1, 1, kSynopsis);
    const Sound sound = readSound(args.positional()[0]);
    // A file shorter than the request shows all its frames; --frames 0 leaves just the peak row.
    const auto shown = std::min(
        static_cast<size_t>(args.integer("frames", kDefaultFrames, 0, kMaxFrames)), sound.frames());
    std::cout << args.positional()[0] << ": " << sound.frames() << " frames, "
              << counted(static_cast<size_t>(sound.channels), "channel", "channels") << ", "
              << sound.rate << " Hz\n";
    std::vector<std::string> header{"FRAME"};
    for (int32_t c = 0; c < sound.channels; ++c) {
        header.push_back("CHANNEL " + std::to_string(c));
    }
    TextTable samples(header);
    for (size_t f = 0; f < shown; ++f) {
        std::vector<std::string> row{std::to_string(f)};
        for (int32_t c = 0; c < sound.channels; ++c) {
            row.push_back(shortNumber(sound.at(f, c)));
        }
        samples.add(row);
    }
    std::vector<std::string> peaks{"peak"};
    for (int32_t c = 0; c < sound.channels; ++c) {
        float peak = 0.0f;
        // The peak is taken over the whole file, not just the frames shown, so it may exceed every
        // sample in the table.
        for (size_t f = 0; f < sound.frames(); ++f) {
            peak = std::max(peak, std::fabs(sound.at(f, c)));
        }
        peaks.push_back(shortNumber(peak));
    }
    samples.add(peaks);
    samples.printAligned(std::cout, "  ");
    // The reference is read only now, so if reading it or matching its shape fails, the sample
    // table is already printed.
    if (const auto against = args.value("against")) {
        printDifference(sound, readSound(*against), *against);
    }
    return 0;
}

}  // namespace pxcli
