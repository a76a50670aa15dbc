#include "commands/render_command.h"

#include <cmath>
#include <iostream>
#include <optional>

#include "arguments.h"
#include "cli_error.h"
#include "engine/audio_render.h"
#include "engine/one_module_patch.h"
#include "engine/patch_player.h"
#include "engine/patch_report.h"
#include "engine/play_defaults.h"
#include "engine/run_output.h"
#include "io/file_clash.h"
#include "io/output_rules.h"
#include "io/resampled_source.h"
#include "io/sound_file.h"
#include "plugins/plugin_lookup.h"
#include "px_codes.h"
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
        json.member("more_states", uint64_t{report.outputs[k].more});
        json.endObject();
    }
    json.endArray();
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

const CommandUsage kRenderUsage{
    "render",
    "pxhost render PLUGIN MODULE IN OUT [--set PIN=VALUE]... [--block N] [--rate R] "
    "[--bits 16|24|32] [--dither | --no-dither] [-t wav|flac|aiff] [--strict] [--json]",
    "run an audio module over a sound file",
    {{"set", "PIN=VALUE",
      "set a value pin (by name or index) before the run; repeatable (default: the pins' "
      "defaults)"},
     {"block", "N", "the host's block size (default " + std::to_string(kDefaultBlock) + ")"},
     {"rate", "R",
      "the sample rate the module is told, and OUT's; IN is resampled to it (libsoxr, high "
      "quality) (default: IN's)"},
     {"bits", "16|24|32",
      "integer (16, 24) or float (32) samples in OUT (default: float, 24 in FLAC)"},
     {"dither", "",
      "add triangular (TPDF) dither, from a fixed seed, to integer samples (default: off)"},
     {"no-dither", "", "round integer samples as they are, to the bit every time (the default)"},
     {"type", kStreamTypes, "the format of OUT when it is \"-\" (default: wav)", "-t"},
     {"strict", "",
      "make a non-finite output sample, or a clipped integer one, an error (default: a "
      "warning)"},
     {"json", "",
      "print the report as one JSON document (docs/pxhost.md has its shape); OUT is then a "
      "file"}},
    "pxhost render matrixenc 0 in.wav out.wav --rate 44100"};

int renderCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kRenderUsage.options);
    args.expectPositional(kRenderUsage.synopsis);
    const std::string& in_path = args.positional()[2];
    const std::string& out_path = args.positional()[3];
    const auto block_size =
        static_cast<int32_t>(args.integer("block", kDefaultBlock, 1, kMaxBlock));
    std::optional<int32_t> bits;
    if (args.value("bits")) {
        bits = static_cast<int32_t>(args.integer("bits", 0, 0, INT32_MAX));
    }
    refuseFileClashes(
        {{"the plug-in", findPluginFile(args.positional()[0]).value_or("")}, {"IN", in_path}},
        {{"OUT", out_path}});
    const SoundFormat format = formatForPath(out_path, bits, args.value("type"));
    const bool dither = args.flag("dither");
    if (dither && args.flag("no-dither")) {
        throw UsageError("--dither and --no-dither exclude each other");
    }
    if (dither && format.integer_bits == 0) {
        throw UsageError("--dither is for integer samples: " + format.name + " has none");
    }
    const bool json = args.flag("json");
    if (json && out_path == kStandardStream) {
        throw UsageError("--json takes standard output: OUT must be a file");
    }
    const auto plugin = loadPlugin(args.positional()[0]);
    const pxhost::ModuleInfo module = findModule(*plugin, args.positional()[1]);
    const std::vector<PinInfo> pins = describePins(*plugin, module.index);
    const std::vector<PinInfo> in_pins = audioPins(pins, DR_IN);
    const std::vector<PinInfo> out_pins = audioPins(pins, DR_OUT);
    if (out_pins.empty()) {
        throw CliError(module.name + " has no audio outputs, so there is nothing to render; " +
                       "pxhost run drives modules that work on values");
    }
    std::vector<PinSetting> settings = parseAudioValueSettings(pins, args.values("set"));
    SoundReader reader(in_path);
    if (static_cast<size_t>(reader.channels()) != in_pins.size()) {
        throw CliError(
            in_path + " has " +
            counted(static_cast<size_t>(reader.channels()), "channel", "channels") + " but " +
            module.name + " has " + counted(in_pins.size(), "audio input", "audio inputs") +
            (in_pins.empty() ? std::string() : " (" + joined(names(in_pins), ", ") + ")"));
    }
    PatchPlay play;
    play.setup.sample_rate =
        static_cast<float>(args.real("rate", reader.rate(), kMinRate, kMaxRate));
    play.setup.block_size = block_size;
    play.setup.states_kept = verbosity() == Verbosity::kVerbose ? SIZE_MAX : kStatesShown;
    const Patch patch = oneModulePatch(*plugin, module, pins, std::move(settings));
    SoundWriter writer(out_path, format, static_cast<int32_t>(std::lround(play.setup.sample_rate)),
                       static_cast<int32_t>(out_pins.size()));
    if (dither) {
        writer.dither(kDitherSeed);
    }
    const float rate = play.setup.sample_rate;
    std::optional<ResampledSource> resampled;
    if (rate != static_cast<float>(reader.rate())) {
        resampled.emplace(reader, reader.rate(), rate);
    }
    FrameSource& source = resampled ? static_cast<FrameSource&>(*resampled) : reader;
    const double frames_expected = static_cast<double>(reader.frames()) * rate / reader.rate();
    Progress progress("pxhost render",
                      reader.lengthKnown() ? static_cast<uint64_t>(frames_expected) : 0,
                      verbosity() == Verbosity::kQuiet);
    play.progress = [&progress](uint64_t frames) { progress.update(frames); };
    PatchPlayer player(patch, std::move(play), &source, &writer);
    player.play(std::cout);
    progress.finish();
    const RenderReport& report = player.graph().report(0);
    finishRunFiles({"pxhost render", "rendered", &reader, in_path, &writer, &format,
                    names(out_pins), args.flag("strict")},
                   player.stream().totals());
    if (json) {
        printJson({args.positional()[0], module.name, in_path, out_path,
                   static_cast<uint64_t>(reader.framesRead()), rate, block_size},
                  report, in_pins, out_pins, player.stream().totals().non_finite);
        return kExitSuccess;
    }
    if (verbosity() == Verbosity::kQuiet) {
        return kExitSuccess;
    }
    // With the sound on standard output, the report goes to standard error.
    std::ostream& text = out_path == kStandardStream ? std::cerr : std::cout;
    text << "rendered " << in_path << " through " << module.name << " into " << out_path << ": "
         << source.framesRead() << " frames at " << shortNumber(rate) << " Hz in blocks of "
         << block_size << "\n  inputs "
         << (in_pins.empty() ? std::string("none") : joined(names(in_pins), ", ")) << " -> outputs "
         << joined(names(out_pins), ", ") << '\n';
    if (resampled) {
        text << "  resampled from " << reader.rate() << " Hz (libsoxr, high quality)\n";
    }
    printModuleReport(text, report, out_pins, nullptr, true);
    if (verbosity() == Verbosity::kVerbose) {
        text << "  read as " << reader.encoding() << ", written as " << format.name << '\n';
        if (dither) {
            text << "  dithered (TPDF) with seed " << kDitherSeed << '\n';
        }
    }
    return kExitSuccess;
}

}  // namespace pxcli
