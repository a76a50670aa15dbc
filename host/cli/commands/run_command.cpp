/*
 * Drives one plugin module on its own: the command line is checked first, then the plugin is
 * loaded, the module wrapped in a one-module patch and that patch played. parseRequest turns the
 * words into a RunRequest, so its usage errors come before any plugin code is loaded. playScript
 * carries the request into a PatchPlay and hands back the timeline. That timeline is filled only
 * for --json, which prints it as one object once the run is over; otherwise it stays empty.
 */
#include "commands/run_command.h"

#include <iostream>
#include <optional>

#include "commands/arguments.h"
#include "commands/option_table.h"
#include "commands/panel_option.h"
#include "engine/one_module_patch.h"
#include "engine/play_defaults.h"
#include "io/interruption.h"
#include "player/patch_player.h"
#include "player/patch_script.h"
#include "player/run_script.h"
#include "plugins/pin_info.h"
#include "plugins/plugin_lookup.h"
#include "text/cli_error.h"
#include "text/text_format.h"
#include "validate/json_writer.h"
#ifdef PXHOST_PANEL
#include "panel/panel_run.h"
#endif

namespace pxcli {
namespace {

// The plugin is printed as it was typed on the command line, the module by the name the lookup
// found. A run without entries still prints the timeline key, with an empty array.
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

// What the command line asks of a run, checked before the module is loaded.
struct RunRequest {
    std::optional<std::vector<ScriptStep>> steps;  // none: the panel alone drives the module
    bool panel = false;
    bool json = false;
    float rate = 0.0f;
    int32_t block_size = 0;
};

RunRequest parseRequest(const Arguments& args);

// Plays the script (then the panel's run) and returns the timeline --json prints.
std::vector<TimelineEntry> playScript(const Arguments& args, const RunRequest& request,
                                      const Patch& patch);

}  // namespace

const CommandUsage kRunUsage{
    "run",
    "pxhost run PLUGIN MODULE --script FILE [--rate R] [--block N] [--threads] [--json] "
    "[--panel [--port N] [--open]]",
    "drive a module by a timed script, print a timeline",
    {{&kScriptOption, "required without --panel"},
     &kRateOption,
     &kBlockOption,
     &kThreadsOption,
     &kJsonOption,
     {&kPanelOption, "after the script, which is then optional"},
     &kPortOption,
     &kOpenOption},
    "pxhost run utilkit zk_Tick --script tick.txt"};

namespace {

RunRequest parseRequest(const Arguments& args) {
    // Comes first because runCommand indexes positional()[0] and [1] without a check of its own.
    args.expectPositional(kRunUsage.synopsis);
    RunRequest request;
    const auto script_path = args.value("script");
    request.panel = panelRequested(args);
    // Something has to drive the module: a script, a panel, or both.
    if (!script_path && !request.panel) {
        throw UsageError("missing option --script FILE");
    }
    request.json = args.flag("json");
    if (request.json && request.panel) {
        throw UsageError("--json and --panel exclude each other");
    }
    if (script_path) {
        // An empty script still sets the optional, so "a script without steps" and "no script"
        // stay two different cases for playScript.
        request.steps = readScriptFile(*script_path);
    }
    request.rate = static_cast<float>(args.number("rate", kDefaultRate));
    // Dereferenced without a test: the block option has to yield a value even when it is not
    // typed.
    request.block_size = static_cast<int32_t>(*args.whole("block"));
    return request;
}

std::vector<TimelineEntry> playScript(const Arguments& args, const RunRequest& request,
                                      const Patch& patch) {
    // A copy, since the request is const and resolving changes the steps in place. Without a
    // script the copy is empty and there is nothing to resolve.
    std::vector<ScriptStep> steps = request.steps.value_or(std::vector<ScriptStep>{});
    resolvePatchScript(steps, patch, false);
    PatchPlay play;
    play.setup.sample_rate = request.rate;
    play.setup.block_size = request.block_size;
    play.threads = args.flag("threads");
    play.name_modules = false;
    // Set only when a script was given, so that the player can tell a run by the panel alone from
    // a script with no steps.
    if (request.steps) {
        play.script = std::move(steps);
    }
    // The player gets a pointer to this vector, so it is declared before the player and outlives
    // it.
    std::vector<TimelineEntry> timeline;
    if (request.json) {
        play.timeline_kept = &timeline;
    }
#ifdef PXHOST_PANEL
    std::optional<PanelRun> panel_run;
    if (request.panel) {
        // The panel run is also declared ahead of the player, so it is destroyed after it. It has
        // to attach while play is still here: the next step moves play away.
        panel_run.emplace(patch, panelPort(args), args.flag("open"), std::nullopt, std::cout);
        panel_run->attach(play);
    }
#endif
    PatchPlayer player(patch, std::move(play), nullptr, nullptr);
    player.play(std::cout);
    return timeline;
}

}  // namespace

// The module is a patch of its own without files (its audio inputs hear silence, or
// what the script sets them to), driven by the script.
int runCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kRunUsage.options);
    const RunRequest request = parseRequest(args);
    // The patch is built on *plugin, and the engine reaches the plugin again through the patch's
    // modules. Keeping it in this scope holds it loaded until the run and the printing are done.
    const auto plugin = loadPlugin(args.positional()[0]);
    const pxhost::ModuleInfo module = findModule(*plugin, args.positional()[1]);
    const Patch patch =
        unwiredModulePatch(*plugin, module, describePins(*plugin, module.index), {});
    const std::vector<TimelineEntry> timeline = playScript(args, request, patch);
    if (request.json) {
        printJson(args.positional()[0], module.name, request.rate, request.block_size, timeline);
    }
    // A panel run a signal stopped has written what it played; it ends by the signal.
    if (const int signal_number = interruption(); signal_number != 0) {
        endByInterruption(signal_number);
    }
    return 0;
}

}  // namespace pxcli
