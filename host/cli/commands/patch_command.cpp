#include "commands/patch_command.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "commands/arguments.h"
#include "commands/option_table.h"
#include "commands/panel_option.h"
#include "engine/play_defaults.h"
#include "engine/run_output.h"
#include "io/file_clash.h"
#include "io/interruption.h"
#include "io/output_rules.h"
#include "patch/patch_file.h"
#include "patch/patch_wiring.h"
#include "player/patch_player.h"
#include "player/patch_report.h"
#include "player/patch_script.h"
#include "text/cli_error.h"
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

// State changes listed per output before the rest is only counted (all of them with -v).
constexpr size_t kStatesShown = 8;

// The first wire from the input file's channels (or to the output file's), as the
// message about a missing file names it.
std::string fileWire(const Patch& patch, bool input) {
    // Looks at the source end of each wire for input and at the destination end for output, and
    // stops at the first that is a file channel. The plain "the patch" is the fallback when no
    // wire touches the file.
    for (const PatchWire& wire : patch.audio) {
        if ((input ? wire.from : wire.to).module == kFileChannel) {
            return "wire \"" + wire.text + "\" (" + patch.path + ":" + std::to_string(wire.line) +
                   ")";
        }
    }
    return "the patch";
}

// An offline run as the command line asks for it, checked before anything plays.
struct PatchRequest {
    std::string in_path;
    std::string out_path;
    std::optional<int32_t> bits;
    std::optional<SoundFormat> format;
    std::optional<SoundReader> reader;
    std::vector<ScriptStep> steps;
    bool scripted = false;
    bool panel = false;
    float rate = 0.0f;
    int32_t block_size = 0;
    std::optional<uint64_t> length;         // frames, for a patch without an input file
    std::optional<int64_t> panel_limit_ms;  // wall-clock time after the script, on a panel
};

// IN and OUT by what the patch reads and writes: a patch that reads no input channel
// takes no input file, its one file is the output.
void readFilePaths(const Arguments& args, const Patch& patch, PatchRequest& request) {
    const std::vector<std::string>& words = args.positional();
    const bool reads_input = patch.input_channels > 0;
    if (!reads_input && words.size() == 3) {
        throw UsageError("the patch reads no input file (no in.N wire): give only OUT");
    }
    if (reads_input) {
        request.in_path = words.size() > 1 ? words[1] : "";
        request.out_path = words.size() > 2 ? words[2] : "";
    } else {
        request.out_path = words.size() > 1 ? words[1] : "";
    }
    if (reads_input && request.in_path.empty()) {
        throw UsageError("missing IN: " + fileWire(patch, true) + " reads the input file");
    }
    if (patch.output_channels > 0 && request.out_path.empty() && !request.panel) {
        throw UsageError("missing OUT: " + fileWire(patch, false) +
                         " writes the output file (- for standard output)");
    }
    std::vector<NamedFile> read{{"PATCH", patch.path}, {"IN", request.in_path}};
    if (const auto script = args.value("script")) {
        read.push_back({"--script", *script});
    }
    for (const auto& library : patch.libraries) {
        read.push_back({"the plug-in", library->path()});
    }
    refuseFileClashes(read, {{"OUT", request.out_path}});
}

// The run's length: the input file's, else --seconds or the script's; on a panel,
// --seconds is wall-clock time after the script.
void readLength(const Arguments& args, bool reads_input, PatchRequest& request) {
    const std::optional<double> seconds = args.number("seconds");
    if (seconds && reads_input && !request.panel) {
        throw UsageError(
            "--seconds is for patches without an input file; the file's length "
            "is the run's");
    }
    if (!reads_input && !request.scripted && !request.panel && !seconds) {
        throw UsageError("without an input file, give --seconds or --script");
    }
    if (seconds && request.panel) {
        request.panel_limit_ms = std::llround(*seconds * kMillisPerSecond);
    } else if (seconds) {
        request.length = static_cast<uint64_t>(std::llround(*seconds * request.rate));
    }
}

// What the options alone decide, checked before the patch is read.
void parseOptions(const Arguments& args, PatchRequest& request) {
    request.block_size = static_cast<int32_t>(*args.whole("block"));
    request.bits = sampleBits(args);
    request.panel = panelRequested(args);
}

// The files, script, rate and length, against what the patch reads and writes.
void parseRun(const Arguments& args, const Patch& patch, PatchRequest& request) {
    readFilePaths(args, patch, request);
    if (const auto script = args.value("script")) {
        request.steps = readScriptFile(*script);
        resolvePatchScript(request.steps, patch, true);
        request.scripted = true;
    }
    const bool reads_input = patch.input_channels > 0;
    if (!request.out_path.empty() && patch.output_channels == 0) {
        throw CliError(patch.path + ": no wire ends at out.N, so there is nothing to write to " +
                       request.out_path);
    }
    if (!request.out_path.empty()) {
        request.format = formatForPath(request.out_path, request.bits);
    }
    double file_rate = kDefaultRate;
    if (reads_input) {
        request.reader.emplace(request.in_path);
        checkInputChannels(patch, request.reader->channels(), request.in_path);
        file_rate = request.reader->rate();
    }
    request.rate = static_cast<float>(args.number("rate", file_rate));
    readLength(args, reads_input, request);
}

// Finishes the files and prints what the run did.
void reportRun(const Arguments& args, const Patch& patch, PatchRequest& request,
               const PatchPlayer& player, SoundWriter* writer, std::ostream& text) {
    SoundReader* reader = request.reader ? &*request.reader : nullptr;
    PatchOutcome outcome;
    outcome.in_path = request.in_path;
    outcome.out_path = request.out_path;
    outcome.played = player.stream().position();
    outcome.sample_rate = request.rate;
    outcome.block_size = request.block_size;
    outcome.totals = player.stream().totals();
    outcome.truncated = reader != nullptr && reader->truncated();
    finishRunFiles({"pxhost patch",
                    "played",
                    reader,
                    request.in_path,
                    writer,
                    request.format ? &*request.format : nullptr,
                    {},
                    args.flag("strict")},
                   outcome.totals);
    if (verbosity() != Verbosity::kQuiet) {
        printPatchReport(text, patch, player.graph(), player.panel(), outcome,
                         !request.scripted && !request.panel);
    }
}

// Plays the patch into OUT, then reports what the run did.
void playRequest(const Arguments& args, const Patch& patch, PatchRequest& request,
                 std::ostream& text) {
    PatchPlay play;
    play.setup.sample_rate = request.rate;
    play.setup.block_size = request.block_size;
    play.setup.in_place = args.flag("in-place");
    play.setup.states_kept = verbosity() == Verbosity::kVerbose ? SIZE_MAX : kStatesShown;
    play.threads = args.flag("threads");
    play.length = request.length;
    if (request.scripted) {
        play.script = std::move(request.steps);
    }
    SoundReader* reader = request.reader ? &*request.reader : nullptr;
#ifdef PXHOST_PANEL
    std::optional<PanelRun> panel_run;
    if (request.panel) {
        panel_run.emplace(patch, panelPort(args), args.flag("open"), request.panel_limit_ms, text);
        panel_run->attach(play);
    }
    // The page meters what the patch writes, block by block.
    std::optional<AudioMeter> meter;
    if (panel_run && request.format) {
        meter.emplace(patch.output_channels);
        panel_run->meter(*meter);
        play.tap = &*meter;
    }
#endif
    std::optional<SoundWriter> writer;
    if (request.format) {
        writer.emplace(request.out_path, *request.format,
                       static_cast<int32_t>(std::lround(request.rate)), patch.output_channels);
    }
    PatchPlayer player(patch, std::move(play), reader, writer ? &*writer : nullptr);
    player.play(text);
    reportRun(args, patch, request, player, writer ? &*writer : nullptr, text);
}

}  // namespace

const CommandUsage kPatchUsage{
    "patch",
    "pxhost patch PATCH [IN] [OUT] [--script FILE] [--seconds S] [--block N] [--rate R] "
    "[--bits 16|24|32] [--in-place] [--threads] [--strict] [--panel [--port N] [--open]] "
    "[--live] [--set MODULE.PIN=VALUE]... [--name NAME] [--connect] [--loop]",
    "play modules wired by a patch file (patches.md among the guides)",
    {{&kScriptOption, "pins written MODULE.PIN, on the patch's timeline"},
     &kSecondsOption,
     &kBlockOption,
     &kInputRateOption,
     &kBitsOption,
     &kInPlaceOption,
     &kThreadsOption,
     {&kStrictOutputOption,
      "with --live, any allocation, lock, sleep or I/O in the audio callback"},
     {&kPanelOption, "or --seconds; with --live, at the server's pace"},
     &kPortOption,
     &kOpenOption,
     &kLiveOption,
     &kSetModulePinOption,
     {&kClientNameOption, "with --live"},
     {&kConnectOption, "with --live"},
     {&kLoopOption, "with --live"}},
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
    args.refuseMode(OptionMode::kLive, "for --live runs");
    args.expectPositional(kPatchUsage.synopsis);
    PatchRequest request;
    parseOptions(args, request);
    const PatchFile file = readPatchFile(args.positional()[0]);
    const Patch patch = resolvePatch(file);
    parseRun(args, patch, request);
    // With the sound on standard output, the timeline and report go to standard error.
    std::ostream& text = request.out_path == kStandardStream ? std::cerr : std::cout;
    playRequest(args, patch, request, text);
    // A panel run a signal stopped has written what it played; it ends by the signal.
    if (const int signal_number = interruption(); signal_number != 0) {
        endByInterruption(signal_number);
    }
    return kExitSuccess;
}

}  // namespace pxcli
