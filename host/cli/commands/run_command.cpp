#include "commands/run_command.h"

#include <iostream>
#include <optional>

#include "arguments.h"
#include "cli_error.h"
#include "commands/panel_option.h"
#include "engine/one_module_patch.h"
#include "engine/patch_player.h"
#include "engine/patch_script.h"
#include "engine/play_defaults.h"
#include "engine/run_script.h"
#include "plugins/pin_info.h"
#include "plugins/plugin_lookup.h"
#include "text/text_format.h"
#include "validate/json_writer.h"
#ifdef PXHOST_PANEL
#include "io/interruption.h"
#include "panel/panel_run.h"
#endif

namespace pxcli {
namespace {

void printJson(const std::string& plugin, const std::string& module, float rate, int32_t block,
               const std::vector<TimelineEntry>& timeline) {
    validate::JsonWriter json(std::cout);
    json.beginObject();
    json.member("plugin", plugin);
    json.member("module", module);
    json.member("rate", rate);
    json.member("block", block);
    json.key("timeline");
    json.beginArray();
    for (const TimelineEntry& entry : timeline) {
        json.beginObject();
        json.key("ms");
        json.numberText(entry.ms);
        json.member("source", entry.source);
        json.member("text", entry.text);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    std::cout << '\n';
}

}  // namespace

const CommandUsage kRunUsage{
    "run",
    "pxhost run PLUGIN MODULE --script FILE [--rate R] [--block N] [--threads] [--json] "
    "[--panel [--port N] [--open]]",
    "drive a module by a timed script, print a timeline",
    {{"script", "FILE", "the timed script to play (required)"},
     {"rate", "R",
      "the sample rate the module is told (default " + shortNumber(kDefaultRate) + ")"},
     {"block", "N", "the host's block size (default " + std::to_string(kDefaultBlock) + ")"},
     {"threads", "",
      "audio side on one thread, GUI side on another, as the host runs them (the same "
      "timeline as on one thread)"},
     {"json", "", "print the timeline as one JSON document (docs/pxhost.md has its shape)"},
     {"panel", "",
      "then play live at the wall clock's pace for a page in the browser at the address "
      "printed (panel.md among the guides), until Ctrl-C or the page's Stop; --script is optional"},
     {"port", "N", "the panel's port on 127.0.0.1 (default 0: any free port)"},
     {"open", "", "with --panel, show the page in your browser (xdg-open)"}},
    "pxhost run utilkit zk_Tick --script tick.txt"};

// The module is a patch of its own without files (its audio inputs hear silence, or
// what the script sets them to), driven by the script.
int runCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kRunUsage.options);
    args.expectPositional(kRunUsage.synopsis);
    const auto script_path = args.value("script");
    const bool panel = panelRequested(args);
    if (!script_path && !panel) {
        throw UsageError("missing option --script FILE");
    }
    const bool json = args.flag("json");
    if (json && panel) {
        throw UsageError("--json and --panel exclude each other");
    }
    std::vector<ScriptStep> steps;
    if (script_path) {
        steps = readScriptFile(*script_path);
    }
    const auto plugin = loadPlugin(args.positional()[0]);
    const pxhost::ModuleInfo module = findModule(*plugin, args.positional()[1]);
    const Patch patch =
        unwiredModulePatch(*plugin, module, describePins(*plugin, module.index), {});
    resolvePatchScript(steps, patch, false);

    PatchPlay play;
    play.setup.sample_rate =
        static_cast<float>(args.real("rate", kDefaultRate, kMinRate, kMaxRate));
    play.setup.block_size =
        static_cast<int32_t>(args.integer("block", kDefaultBlock, 1, kMaxBlock));
    play.threads = args.flag("threads");
    play.name_modules = false;
    if (script_path) {
        play.script = std::move(steps);
    }
    std::vector<TimelineEntry> timeline;
    if (json) {
        play.timeline_kept = &timeline;
    }
#ifdef PXHOST_PANEL
    std::optional<PanelRun> panel_run;
    if (panel) {
        panel_run.emplace(patch, panelPort(args), args.flag("open"), std::nullopt, std::cout);
        panel_run->attach(play);
    }
#endif
    const float rate = play.setup.sample_rate;
    const int32_t block = play.setup.block_size;
    PatchPlayer player(patch, std::move(play), nullptr, nullptr);
    player.play(std::cout);
    if (json) {
        printJson(args.positional()[0], module.name, rate, block, timeline);
    }
    // A panel run a signal stopped has written what it played; it ends by the signal.
    if (const int signal_number = interruption(); signal_number != 0) {
        endByInterruption(signal_number);
    }
    return 0;
}

}  // namespace pxcli
