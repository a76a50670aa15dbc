/*
 * Plays a sound file through one module of a plug-in and writes the module's audio outputs to
 * another sound file. The command checks the arguments, the module's pins and the channel count
 * before it renders. It then splits the interleaved input into one signal per audio input, has
 * renderSignals run the module, and interleaves the outputs again. The output file is written
 * first; the summary and what the module reported follow on standard output.
 */
#include "render_command.h"

#include <cmath>
#include <iostream>

#include "arguments.h"
#include "audio_render.h"
#include "cli_error.h"
#include "plugin_lookup.h"
#include "px_codes.h"
#include "sound_file.h"
#include "text_format.h"

namespace pxcli {
namespace {

constexpr const char* kSynopsis =
    "pxhost render PLUGIN MODULE IN.wav OUT.wav [--set PIN=VALUE]... [--block N] [--rate R]";
constexpr int64_t kDefaultBlock = 512;
constexpr int64_t kMaxBlock = 1 << 20;
constexpr double kMinRate = 1.0;
constexpr double kMaxRate = 768000.0;
// State changes listed per output before the rest is only counted.
constexpr size_t kStatesShown = 8;

std::vector<std::string> names(const std::vector<PinInfo>& pins) {
    std::vector<std::string> out;
    for (const PinInfo& pin : pins) {
        out.push_back(pin.name);
    }
    return out;
}

// What the module reported while it played: output states and sleeps.
void printReport(const Rendered& rendered, const std::vector<PinInfo>& out_pins) {
    // The whole log is scanned once for each output, so every line lists its own changes in the
    // order they were logged.
    for (const PinInfo& pin : out_pins) {
        std::vector<std::string> changes;
        for (const pxhost::HostCall& call : rendered.log) {
            // The call's index counts audio pins, so it is compared with audio_pin and not with
            // the position in out_pins.
            if (call.code == HOST_SET_PIN_STATUS && call.index == pin.audio_pin) {
                changes.push_back(stateName(call.value) + " at sample " +
                                  std::to_string(static_cast<uint32_t>(call.ptr)));
            }
        }
        // With 11 changes, hidden is 3 and the first 8 are shown; with 8 or fewer it is 0 and the
        // resize changes nothing.
        const size_t hidden = changes.size() > kStatesShown ? changes.size() - kStatesShown : 0;
        changes.resize(changes.size() - hidden);
        std::cout << "  output " << pin.name << ": "
                  << (changes.empty() ? std::string("no state reported") : joined(changes, ", "))
                  << (hidden > 0 ? ", and " + std::to_string(hidden) + " more" : "") << '\n';
    }
    size_t sleeps = 0;
    for (const pxhost::HostCall& call : rendered.log) {
        if (call.code == HOST_SLEEP) {
            // Only the first request is printed; later ones just raise the count, which also
            // decides the message after the loop.
            if (sleeps++ == 0) {
                std::cout << "  the module first asked to sleep at sample " << call.clock << '\n';
            }
        }
    }
    if (sleeps == 0) {
        std::cout << "  the module never asked to sleep\n";
    }
    for (const std::string& finding : rendered.findings) {
        std::cout << "  host finding: " << finding << '\n';
    }
}

}  // namespace

int renderCommand(const std::vector<std::string>& words) {
    const Arguments args(words, {{"set", true}, {"block", true}, {"rate", true}});
    args.expectPositional(4, 4, kSynopsis);
    const std::string& in_path = args.positional()[2];
    const std::string& out_path = args.positional()[3];
    const auto block_size =
        static_cast<int32_t>(args.integer("block", kDefaultBlock, 1, kMaxBlock));
    // This may not return: a file that only the 32-bit pxhost loads makes loadPlugin hand it the
    // whole command line. Nothing has been read or written by then.
    const auto plugin = loadPlugin(args.positional()[0]);
    const pxhost::ModuleInfo module = findModule(*plugin, args.positional()[1]);
    const std::vector<PinInfo> pins = describePins(*plugin, module.index);
    const std::vector<PinInfo> in_pins = audioPins(pins, DR_IN);
    const std::vector<PinInfo> out_pins = audioPins(pins, DR_OUT);
    if (out_pins.empty()) {
        throw CliError(module.name + " has no audio outputs, so there is nothing to render; " +
                       "pxhost run drives modules that work on values");
    }
    RenderSetup setup;
    // Settings are parsed before the sound is read, so a wrong pin or value is reported first.
    setup.settings = parseAudioValueSettings(pins, args.values("set"));
    setup.block_size = block_size;
    const Sound sound = readSound(in_path);
    // Channel c feeds audio input c, so the counts must be equal for the copy below to fill every
    // input and drop no channel.
    if (static_cast<size_t>(sound.channels) != in_pins.size()) {
        throw CliError(
            in_path + " has " +
            counted(static_cast<size_t>(sound.channels), "channel", "channels") + " but " +
            module.name + " has " + counted(in_pins.size(), "audio input", "audio inputs") +
            (in_pins.empty() ? std::string() : " (" + joined(names(in_pins), ", ") + ")"));
    }
    // The file's own rate is the default. Another rate does not resample here: 44100 frames with
    // --rate 88200 stay 44100 frames, and the output lasts half a second.
    setup.sample_rate = static_cast<float>(args.real("rate", sound.rate, kMinRate, kMaxRate));

    // One vector per input, each as long as the file: 2 channels of 3 frames become two vectors of
    // 3 samples.
    std::vector<std::vector<float>> inputs(in_pins.size(), std::vector<float>(sound.frames()));
    for (size_t f = 0; f < sound.frames(); ++f) {
        for (size_t c = 0; c < in_pins.size(); ++c) {
            inputs[c][f] = sound.at(f, static_cast<int32_t>(c));
        }
    }
    const Rendered rendered = renderSignals(*plugin, module.index, pins, setup, inputs);

    Sound out;
    // The sound's rate is a whole number, so a fractional --rate is rounded to the nearest one for
    // the file, while the module's setup keeps the fraction.
    out.rate = static_cast<int32_t>(std::lround(setup.sample_rate));
    out.channels = static_cast<int32_t>(out_pins.size());
    out.samples.reserve(sound.frames() * out_pins.size());
    // Frames outside, outputs inside gives the interleaved order: sample 0 of each output, then
    // sample 1 of each. Each output signal must hold at least as many samples as the input has
    // frames.
    for (size_t f = 0; f < sound.frames(); ++f) {
        for (const std::vector<float>& signal : rendered.outputs) {
            out.samples.push_back(signal[f]);
        }
    }
    writeSound(out_path, out);
    std::cout << "rendered " << in_path << " through " << module.name << " into " << out_path
              << ": " << sound.frames() << " frames at " << shortNumber(setup.sample_rate)
              << " Hz in blocks of " << setup.block_size << "\n  inputs "
              << (in_pins.empty() ? std::string("none") : joined(names(in_pins), ", "))
              << " -> outputs " << joined(names(out_pins), ", ") << '\n';
    printReport(rendered, out_pins);
    return 0;
}

}  // namespace pxcli
