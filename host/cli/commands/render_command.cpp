/*
 * Runs one audio module over a sound file and writes the result to another. Three plain structs
 * carry the work from step to step: the checked command line, the loaded module with its pins, and
 * the outcome of the run. During the run, frames go from the reader, through a resampler if the
 * rates differ, into the patch player and on to the writer. The report comes last, as JSON or as
 * text, when the run's reader and writer have already been destroyed.
 */
#include "commands/render_command.h"

#include <cmath>
#include <iostream>
#include <optional>

#include "commands/arguments.h"
#include "commands/option_table.h"
#include "engine/audio_render.h"
#include "engine/one_module_patch.h"
#include "engine/play_defaults.h"
#include "engine/run_output.h"
#include "io/file_clash.h"
#include "io/output_rules.h"
#include "io/resampled_source.h"
#include "io/sound_file.h"
#include "player/patch_player.h"
#include "player/patch_report.h"
#include "plugins/plugin_lookup.h"
#include "px_codes.h"
#include "text/cli_error.h"
#include "text/progress.h"
#include "text/text_format.h"
#include "validate/json_writer.h"

namespace pxcli {
namespace {

// State changes listed per output before the rest is only counted (all of them with -v).
constexpr size_t kStatesShown = 8;
// One seed for every run: dithered outputs repeat to the bit.
constexpr uint64_t kDitherSeed = 1;

std::vector<std::string> names(const std::vector<PinInfo>& pins) {
    std::vector<std::string> out;
    for (const PinInfo& pin : pins) {
        out.push_back(pin.name);
    }
    return out;
}

// What render reports, as the one JSON document on standard output.
struct RenderSummary {
    // These are references, so the strings must outlive the summary; reportRender builds it inside
    // the call to printJson, where they do.
    const std::string& plugin;
    const std::string& module;
    const std::string& in_path;
    const std::string& out_path;
    uint64_t frames = 0;
    float rate = 0.0f;
    int32_t block_size = 0;
};

void printJson(const RenderSummary& run, const RenderReport& report,
               const std::vector<PinInfo>& in_pins, const std::vector<PinInfo>& out_pins,
               uint64_t non_finite) {
    validate::JsonWriter json(std::cout);
    json.beginObject();
    json.member("plugin", run.plugin);
    json.member("module", run.module);
    json.member("in", run.in_path);
    json.member("out", run.out_path);
    json.member("frames", run.frames);
    json.member("rate", run.rate);
    json.member("block", run.block_size);
    json.key("inputs");
    json.beginArray();
    for (const PinInfo& pin : in_pins) {
        json.value(pin.name);
    }
    json.endArray();
    json.key("outputs");
    json.beginArray();
    // report.outputs is read by the index of out_pins, so the two must have the same order and
    // report.outputs must be no shorter.
    for (size_t k = 0; k < out_pins.size(); ++k) {
        json.beginObject();
        json.member("name", out_pins[k].name);
        json.key("states");
        json.beginArray();
        for (const RenderReport::StateChange& change : report.outputs[k].kept) {
            json.beginObject();
            json.member("state", stateName(change.state));
            json.member("sample", uint64_t{change.sample});
            json.endObject();
        }
        json.endArray();
        // Counts the state changes beyond those kept: with the limit of 8, an output with 11
        // changes lists 8 and gives 3 here.
        json.member("more_states", uint64_t{report.outputs[k].more});
        json.endObject();
    }
    json.endArray();
    // first_sleep is left out when there is none, so whoever reads the JSON should look at sleeps
    // first.
    json.member("sleeps", report.first_sleep.has_value());
    if (report.first_sleep) {
        json.member("first_sleep", uint64_t{*report.first_sleep});
    }
    json.member("non_finite", non_finite);
    json.key("findings");
    json.beginArray();
    for (const std::string& finding : report.findings) {
        json.value(finding);
    }
    json.endArray();
    json.endObject();
    std::cout << '\n';
}

}  // namespace

// renderCommand builds its Arguments from this option list and parseRequest takes the synopsis
// from here, so an option read below belongs in the list too. An entry in inner braces puts
// render's own note beside a shared option.
const CommandUsage kRenderUsage{
    "render",
    "pxhost render PLUGIN MODULE IN OUT [--set PIN=VALUE]... [--block N] [--rate R] "
    "[--bits 16|24|32] [--dither | --no-dither] [-t wav|flac|aiff] [--strict] [--json]",
    "run an audio module over a sound file",
    {&kSetPinOption,
     &kBlockOption,
     {&kInputRateOption, "IN is resampled to it (libsoxr, high quality)"},
     &kBitsOption,
     &kDitherOption,
     &kNoDitherOption,
     &kStreamTypeOption,
     &kStrictOutputOption,
     {&kJsonOption, "OUT is then a file"}},
    "pxhost render matrixenc 0 in.wav out.wav --rate 44100"};

namespace {

// What the command line asks of a render, checked before anything is read.
struct RenderRequest {
    std::string plugin;
    std::string module;
    std::string in_path;
    std::string out_path;
    int32_t block_size = 0;
    SoundFormat format{};
    bool dither = false;
    bool json = false;
    bool strict = false;
};

// The module a render plays, as loaded.
struct RenderModule {
    // Declared first and so destroyed last, after the module and pin data taken from it.
    std::unique_ptr<pxhost::PluginLibrary> plugin;
    pxhost::ModuleInfo module;
    std::vector<PinInfo> pins;
    std::vector<PinInfo> in_pins;
    std::vector<PinInfo> out_pins;
};

// What the run did, for its report.
struct RenderRun {
    int64_t frames_played = 0;  // at the module's rate
    int64_t frames_read = 0;    // of IN
    int32_t in_rate = 0;
    float rate = 0.0f;
    std::string encoding;
    RenderReport report;
    uint64_t non_finite = 0;
    // The same comparison, with the same cast, decides in playRender whether a ResampledSource is
    // made, so the two must change together.
    bool resampled() const { return rate != static_cast<float>(in_rate); }
};

RenderRequest parseRequest(const Arguments& args) {
    args.expectPositional(kRenderUsage.synopsis);
    RenderRequest request{.plugin = args.positional()[0],
                          .module = args.positional()[1],
                          .in_path = args.positional()[2],
                          .out_path = args.positional()[3],
                          .block_size = static_cast<int32_t>(*args.whole("block"))};
    const std::optional<int32_t> bits = sampleBits(args);
    refuseFileClashes(
        {{"the plug-in", findPluginFile(request.plugin).value_or("")}, {"IN", request.in_path}},
        {{"OUT", request.out_path}});
    request.format = formatForPath(request.out_path, bits, args.value("type"));
    request.dither = args.flag("dither");
    if (request.dither && args.flag("no-dither")) {
        throw UsageError("--dither and --no-dither exclude each other");
    }
    // Needs request.format, so the format has to be worked out before this test. An integer_bits
    // of 0 marks a format without integer samples.
    if (request.dither && request.format.integer_bits == 0) {
        throw UsageError("--dither is for integer samples: " + request.format.name + " has none");
    }
    request.json = args.flag("json");
    if (request.json && request.out_path == kStandardStream) {
        throw UsageError("--json takes standard output: OUT must be a file");
    }
    request.strict = args.flag("strict");
    return request;
}

RenderModule loadModule(const RenderRequest& request) {
    RenderModule loaded;
    loaded.plugin = loadPlugin(request.plugin);
    loaded.module = findModule(*loaded.plugin, request.module);
    loaded.pins = describePins(*loaded.plugin, loaded.module.index);
    loaded.in_pins = audioPins(loaded.pins, DR_IN);
    loaded.out_pins = audioPins(loaded.pins, DR_OUT);
    // Only the outputs are tested here; the inputs are compared with the channels of IN in
    // playRender, once the file is open.
    if (loaded.out_pins.empty()) {
        throw CliError(loaded.module.name +
                       " has no audio outputs, so there is nothing to render; " +
                       "pxhost run drives modules that work on values");
    }
    return loaded;
}

// The --set values are parsed before IN is opened, and a wrong channel count is refused before a
// SoundWriter exists for OUT. The locals build on each other, the resampler on the reader and the
// player on source and writer, so each is declared after what it uses and destroyed before it.
RenderRun playRender(const Arguments& args, const RenderRequest& request,
                     const RenderModule& loaded) {
    std::vector<PinSetting> settings = parseAudioValueSettings(loaded.pins, args.values("set"));
    SoundReader reader(request.in_path);
    const std::vector<PinInfo>& in_pins = loaded.in_pins;
    if (static_cast<size_t>(reader.channels()) != in_pins.size()) {
        throw CliError(
            request.in_path + " has " +
            counted(static_cast<size_t>(reader.channels()), "channel", "channels") + " but " +
            loaded.module.name + " has " + counted(in_pins.size(), "audio input", "audio inputs") +
            (in_pins.empty() ? std::string() : " (" + joined(names(in_pins), ", ") + ")"));
    }
    PatchPlay play;
    // Without --rate the module runs at IN's own rate, and no resampler is made.
    play.setup.sample_rate = static_cast<float>(args.number("rate", reader.rate()));
    play.setup.block_size = request.block_size;
    play.setup.states_kept = verbosity() == Verbosity::kVerbose ? SIZE_MAX : kStatesShown;
    const Patch patch =
        oneModulePatch(*loaded.plugin, loaded.module, loaded.pins, std::move(settings));
    // The writer takes a whole rate: with --rate 44100.4 the module runs at the fraction and the
    // writer is given 44100.
    SoundWriter writer(request.out_path, request.format,
                       static_cast<int32_t>(std::lround(play.setup.sample_rate)),
                       static_cast<int32_t>(loaded.out_pins.size()));
    if (request.dither) {
        writer.dither(kDitherSeed);
    }
    // Copied out because play is moved into the player below, while the rate is still needed for
    // the result.
    const float rate = play.setup.sample_rate;
    std::optional<ResampledSource> resampled;
    if (rate != static_cast<float>(reader.rate())) {
        resampled.emplace(reader, reader.rate(), rate);
    }
    // The cast gives both branches the common type FrameSource; the conditional would not compile
    // with two different classes.
    FrameSource& source = resampled ? static_cast<FrameSource&>(*resampled) : reader;
    // 480000 frames at 48000 Hz with --rate 44100 come to 480000 * 44100 / 48000 = 441000. The
    // frame count is cast first, so the whole sum is done in floating point. When the length is
    // unknown, 0 is passed on instead.
    const double frames_expected = static_cast<double>(reader.frames()) * rate / reader.rate();
    Progress progress("pxhost render",
                      reader.lengthKnown() ? static_cast<uint64_t>(frames_expected) : 0,
                      verbosity() == Verbosity::kQuiet);
    // The callback holds a reference to progress, which is declared before the player and so
    // outlives it.
    play.progress = [&progress](uint64_t frames) { progress.update(frames); };
    PatchPlayer player(patch, std::move(play), &source, &writer);
    player.play(std::cout);
    progress.finish();
    finishRunFiles({"pxhost render", "rendered", &reader, request.in_path, &writer, &request.format,
                    names(loaded.out_pins), request.strict},
                   player.stream().totals());
    // The values fill RenderRun by position. The first two are both frame counts, so swapping them
    // would still compile: source counts at the module's rate, reader at IN's. Without resampling,
    // source is the reader itself and the two are equal.
    return {source.framesRead(),
            reader.framesRead(),
            reader.rate(),
            rate,
            reader.encoding(),
            player.graph().report(0),
            player.stream().totals().non_finite};
}

void reportRender(const RenderRequest& request, const RenderModule& loaded, const RenderRun& run) {
    // Tested ahead of the verbosity, so --json prints its document even in quiet mode, which drops
    // only the text.
    if (request.json) {
        // The JSON gives the frames read of IN, the text below those at the module's rate: one
        // second of 48000 Hz input rendered at 44100 Hz gives 48000 here and about 44100 there.
        printJson({request.plugin, loaded.module.name, request.in_path, request.out_path,
                   static_cast<uint64_t>(run.frames_read), run.rate, request.block_size},
                  run.report, loaded.in_pins, loaded.out_pins, run.non_finite);
        return;
    }
    if (verbosity() == Verbosity::kQuiet) {
        return;
    }
    // With the sound on standard output, the report goes to standard error.
    std::ostream& text = request.out_path == kStandardStream ? std::cerr : std::cout;
    text << "rendered " << request.in_path << " through " << loaded.module.name << " into "
         << request.out_path << ": " << run.frames_played << " frames at " << shortNumber(run.rate)
         << " Hz in blocks of " << request.block_size << "\n  inputs "
         << (loaded.in_pins.empty() ? std::string("none") : joined(names(loaded.in_pins), ", "))
         << " -> outputs " << joined(names(loaded.out_pins), ", ") << '\n';
    if (run.resampled()) {
        text << "  resampled from " << run.in_rate << " Hz (libsoxr, high quality)\n";
    }
    printModuleReport(text, run.report, loaded.out_pins, nullptr, true);
    if (verbosity() == Verbosity::kVerbose) {
        text << "  read as " << run.encoding << ", written as " << request.format.name << '\n';
        if (request.dither) {
            text << "  dithered (TPDF) with seed " << kDitherSeed << '\n';
        }
    }
}

}  // namespace

// playRender takes args beside the request because --set and --rate are read only there: the first
// needs the module's pins, the second falls back on the rate of IN.
int renderCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kRenderUsage.options);
    const RenderRequest request = parseRequest(args);
    const RenderModule loaded = loadModule(request);
    const RenderRun run = playRender(args, request, loaded);
    reportRender(request, loaded, run);
    return kExitSuccess;
}

}  // namespace pxcli
