#include "commands/patch_command.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "arguments.h"
#include "cli_error.h"
#include "commands/panel_option.h"
#include "engine/patch_file.h"
#include "engine/patch_player.h"
#include "engine/patch_report.h"
#include "engine/patch_script.h"
#include "engine/patch_wiring.h"
#include "engine/play_defaults.h"
#include "engine/run_output.h"
#include "io/file_clash.h"
#include "io/output_rules.h"
#include "text/text_format.h"
#ifdef PXHOST_PANEL
#include "panel/audio_meter.h"
#include "panel/panel_run.h"
#endif
#ifdef PXHOST_LIVE
#include "commands/patch_live.h"
#endif

namespace pxcli {
namespace {

constexpr double kMaxSeconds = 24.0 * 3600.0;
// State changes listed per output before the rest is only counted (all of them with -v).
constexpr size_t kStatesShown = 8;

// The first wire from the input file's channels (or to the output file's), as the
// message about a missing file names it.
std::string fileWire(const Patch& patch, bool input) {
    for (const PatchWire& wire : patch.audio) {
        if ((input ? wire.from : wire.to).module == kFileChannel) {
            return "wire \"" + wire.text + "\" (" + patch.path + ":" + std::to_string(wire.line) +
                   ")";
        }
    }
    return "the patch";
}

}  // namespace

const CommandUsage kPatchUsage{
    "patch",
    "pxhost patch PATCH [IN] [OUT] [--script FILE] [--seconds S] [--block N] [--rate R] "
    "[--bits 16|24|32] [--in-place] [--threads] [--strict] [--panel [--port N] [--open]] "
    "[--live] [--set MODULE.PIN=VALUE]... [--name NAME] [--connect] [--loop]",
    "play modules wired by a patch file (patches.md among the guides)",
    {{"script", "FILE",
      "run's commands, with pins written MODULE.PIN, on the patch's timeline (default: none)"},
     {"seconds", "S", "the run's length when there is no input file (default: the script's)"},
     {"block", "N", "the host's block size (default " + std::to_string(kDefaultBlock) + ")"},
     {"rate", "R",
      "the sample rate the modules are told, and OUT's (default: IN's, else " +
          shortNumber(kDefaultRate) + ")"},
     {"bits", "16|24|32",
      "integer (16, 24) or float (32) samples in OUT (default: float, 24 in FLAC)"},
     {"in-place", "",
      "an output writes into its module's input buffer where nothing else reads it"},
     {"threads", "",
      "audio side on one thread, GUI side on another, as the host runs them (default: one "
      "thread, repeatable output)"},
     {"strict", "",
      "make a non-finite output sample, or a clipped integer one, an error (default: a "
      "warning); with --live, any allocation, lock, sleep or I/O in the audio callback"},
     {"panel", "",
      "play live at the wall clock's pace (with --live, the server's) for a page in the "
      "browser at the address printed (panel.md among the guides), until Ctrl-C, the page's "
      "Stop or --seconds"},
     {"port", "N", "the panel's port on 127.0.0.1 (default 0: any free port)"},
     {"open", "", "with --panel, show the page in your browser (xdg-open)"},
     {"live", "",
      "play the patch through a JACK server, a port per in.N and out.N channel, the server's "
      "period and rate (pxhost play's options and report)"},
     {"set", "MODULE.PIN=VALUE",
      "with --live, set an audio-side input from the first period; repeatable. Lines \"set "
      "MODULE.PIN=VALUE\" on standard input set values at the next period"},
     {"name", "NAME", "with --live, the JACK client's name (default pxhost)"},
     {"connect", "",
      "with --live, connect the outputs to the system's playback ports, and the inputs to its "
      "capture ports when there is no IN"},
     {"loop", "", "with --live, play IN again from its start when it ends"}},
    "pxhost patch examples/patches/widen.toml in.wav out.wav"};

int patchCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kPatchUsage.options);
    if (args.flag("live")) {
#ifdef PXHOST_LIVE
        return patchLive(args);
#else
        throw CliError("this pxhost was built without JACK, so it cannot play live");
#endif
    }
    args.expectPositional(kPatchUsage.synopsis);
    const auto block_size =
        static_cast<int32_t>(args.integer("block", kDefaultBlock, 1, kMaxBlock));
    std::optional<int32_t> bits;
    if (args.value("bits")) {
        bits = static_cast<int32_t>(args.integer("bits", 0, 0, INT32_MAX));
    }
    const PatchFile file = readPatchFile(args.positional()[0]);
    const Patch patch = resolvePatch(file);

    // A patch that reads no input channel takes no input file: its one file is the output.
    const bool reads_input = patch.input_channels > 0;
    if (!reads_input && args.positional().size() == 3) {
        throw UsageError("the patch reads no input file (no in.N wire): give only OUT");
    }
    std::string in_path;
    std::string out_path;
    if (reads_input) {
        in_path = args.positional().size() > 1 ? args.positional()[1] : "";
        out_path = args.positional().size() > 2 ? args.positional()[2] : "";
    } else {
        out_path = args.positional().size() > 1 ? args.positional()[1] : "";
    }
    if (reads_input && in_path.empty()) {
        throw UsageError("missing IN: " + fileWire(patch, true) + " reads the input file");
    }
    if (patch.output_channels > 0 && out_path.empty() && !panelRequested(args)) {
        throw UsageError("missing OUT: " + fileWire(patch, false) +
                         " writes the output file (- for standard output)");
    }
    std::vector<NamedFile> read{{"PATCH", patch.path}, {"IN", in_path}};
    if (const auto script = args.value("script")) {
        read.push_back({"--script", *script});
    }
    for (const auto& library : patch.libraries) {
        read.push_back({"the plug-in", library->path()});
    }
    refuseFileClashes(read, {{"OUT", out_path}});
    std::vector<ScriptStep> steps;
    if (const auto script = args.value("script")) {
        steps = readScriptFile(*script);
        resolvePatchScript(steps, patch, true);
    }
    std::optional<uint64_t> length;
    const bool scripted = args.value("script").has_value();
    if (args.value("seconds") && reads_input && !args.flag("panel")) {
        throw UsageError(
            "--seconds is for patches without an input file; the file's length "
            "is the run's");
    }
    const bool panel = panelRequested(args);
    if (!reads_input && !scripted && !panel && !args.value("seconds")) {
        throw UsageError("without an input file, give --seconds or --script");
    }
    if (!out_path.empty() && patch.output_channels == 0) {
        throw CliError(patch.path + ": no wire ends at out.N, so there is nothing to write to " +
                       out_path);
    }
    std::optional<SoundFormat> format;
    if (!out_path.empty()) {
        format = formatForPath(out_path, bits);
    }
    std::optional<SoundReader> reader;
    double file_rate = kDefaultRate;
    if (reads_input) {
        reader.emplace(in_path);
        checkInputChannels(patch, reader->channels(), in_path);
        file_rate = reader->rate();
    }
    const auto rate = static_cast<float>(args.real("rate", file_rate, kMinRate, kMaxRate));
    std::optional<int64_t> panel_limit_ms;
    if (args.value("seconds") && panel) {
        // A live run's length is wall-clock time after the script.
        panel_limit_ms =
            std::llround(args.real("seconds", 0.0, 0.0, kMaxSeconds) * kMillisPerSecond);
    } else if (args.value("seconds")) {
        length = static_cast<uint64_t>(
            std::llround(args.real("seconds", 0.0, 0.0, kMaxSeconds) * static_cast<double>(rate)));
    }

    PatchPlay play;
    play.setup.sample_rate = rate;
    play.setup.block_size = block_size;
    play.setup.in_place = args.flag("in-place");
    play.setup.states_kept = verbosity() == Verbosity::kVerbose ? SIZE_MAX : kStatesShown;
    play.threads = args.flag("threads");
    play.length = length;
    if (scripted) {
        play.script = std::move(steps);
    }
    // With the sound on standard output, the timeline and report go to standard error.
    std::ostream& text = out_path == kStandardStream ? std::cerr : std::cout;
#ifdef PXHOST_PANEL
    std::optional<PanelRun> panel_run;
    if (panel) {
        panel_run.emplace(patch, panelPort(args), args.flag("open"), panel_limit_ms, text);
        panel_run->attach(play);
    }
    // The page meters what the patch writes, block by block.
    std::optional<AudioMeter> meter;
    if (panel_run && format) {
        meter.emplace(patch.output_channels);
        panel_run->meter(*meter);
        play.tap = &*meter;
    }
#endif
    std::optional<SoundWriter> writer;
    if (format) {
        writer.emplace(out_path, *format, static_cast<int32_t>(std::lround(rate)),
                       patch.output_channels);
    }
    PatchPlayer player(patch, std::move(play), reader ? &*reader : nullptr,
                       writer ? &*writer : nullptr);
    player.play(text);
    const PatchStream& stream = player.stream();
    PatchOutcome outcome;
    outcome.in_path = in_path;
    outcome.out_path = out_path;
    outcome.played = stream.position();
    outcome.sample_rate = rate;
    outcome.block_size = block_size;
    outcome.totals = stream.totals();
    outcome.truncated = reader && reader->truncated();
    finishRunFiles({"pxhost patch",
                    "played",
                    reader ? &*reader : nullptr,
                    in_path,
                    writer ? &*writer : nullptr,
                    format ? &*format : nullptr,
                    {},
                    args.flag("strict")},
                   outcome.totals);
    if (verbosity() != Verbosity::kQuiet) {
        printPatchReport(text, patch, player.graph(), player.panel(), outcome, !scripted && !panel);
    }
    return kExitSuccess;
}

}  // namespace pxcli
