/*
 * Plays one audio module live through a JACK server, fed by a sound file if one is given. The
 * module is wrapped in a one-module patch, a GraphProcessor is made from that patch, a PanelGraph
 * is built beside it on the processor's exchange, and runLive takes them all for the session.
 * Processor, source and panel are locals of playCommand, so they last until runLive returns.
 */
#include "commands/play_command.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include "commands/arguments.h"
#include "commands/command_usage.h"
#include "commands/live_run.h"
#include "commands/option_table.h"
#include "engine/one_module_patch.h"
#include "engine/panel_graph.h"
#include "liveplay/file_source.h"
#include "liveplay/graph_processor.h"
#include "plugins/plugin_lookup.h"
#include "px_codes.h"
#include "text/cli_error.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

// The module's index in its one-module patch. It goes to runLive together with the form PIN=VALUE;
// the patch command passes no index and the form MODULE.PIN=VALUE.
constexpr int32_t kOnlyModule = 0;

std::vector<std::string> names(const std::vector<PinInfo>& pins) {
    std::vector<std::string> out;
    for (const PinInfo& pin : pins) {
        out.push_back(pin.name);
    }
    return out;
}

}  // namespace

const CommandUsage kPlayUsage{
    "play",
    "pxhost play PLUGIN MODULE [IN] [--set PIN=VALUE]... [--name NAME] [--connect] [--seconds S] "
    "[--loop] [--script FILE] [--strict]",
    "play an audio module live through a JACK server",
    {{&kSetPinOption,
      "it holds from the first period, and lines \"set PIN=VALUE\" on standard input set "
      "values at the next period"},
     &kClientNameOption,
     &kConnectOption,
     &kSecondsOption,
     &kLoopOption,
     {&kScriptOption,
      "run's script at the wall clock's pace from the start of playback, its timeline "
      "printed; each value reaches the audio side at the next period"},
     &kStrictRealtimeOption},
    "pxhost play matrixenc 0 in.wav --connect"};

int playCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kPlayUsage.options);
    if (args.positional().size() < 2 || args.positional().size() > 3) {
        throw UsageError(std::string("usage: ") + kPlayUsage.synopsis);
    }
    const pxlive::SessionOptions options = liveSessionOptions(args);
    const auto plugin = loadPlugin(args.positional()[0]);
    const pxhost::ModuleInfo module = findModule(*plugin, args.positional()[1]);
    // The module is played as render plays it: a patch of one module, its pins the ports.
    const std::vector<PinInfo> pins = describePins(*plugin, module.index);
    // The patch gets no settings here: the --set values stay in args, which runLive receives.
    const Patch patch = oneModulePatch(*plugin, module, pins, {});
    GraphProcessor processor(
        patch, verbosity() == Verbosity::kVerbose ? kLiveStatesVerbose : kLiveStatesShown,
        {names(audioPins(pins, DR_IN)), names(audioPins(pins, DR_OUT))});
    // Stays null without IN, and runLive is then handed a null source.
    std::unique_ptr<FileSource> source;
    if (args.positional().size() == 3) {
        source = std::make_unique<FileSource>(args.positional()[2]);
        const size_t inputs = processor.inputNames().size();
        // The counts must be equal, as no channel is dropped or repeated: a file with 2 channels
        // is refused for a module with 1 audio input.
        if (static_cast<size_t>(source->channels()) != inputs) {
            throw CliError(args.positional()[2] + " has " +
                           counted(static_cast<size_t>(source->channels()), "channel", "channels") +
                           " but " + module.name + " has " +
                           counted(inputs, "audio input", "audio inputs"));
        }
    }
    // Built on the processor's exchange, so the processor has to be declared before it.
    PanelGraph panel(patch, processor.exchange());
    return runLive(args, options, "play", patch, processor, source.get(), kOnlyModule, "PIN=VALUE",
                   panel);
}

}  // namespace pxcli
