#include "commands/patch_live.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include "commands/command_usage.h"
#include "commands/live_run.h"
#include "commands/panel_option.h"
#include "engine/panel_graph.h"
#include "liveplay/file_source.h"
#include "liveplay/graph_processor.h"
#include "patch/patch_file.h"
#include "patch/patch_wiring.h"
#include "text/cli_error.h"
#ifdef PXHOST_PANEL
#include "panel/audio_meter.h"
#include "panel/live_panel.h"
#endif

namespace pxcli {
namespace {

#ifdef PXHOST_PANEL
// The page shows the patch the server plays: the GUI sides beside the audio side, on the
// main thread between the server's periods, the meters fed by the audio thread.
int playWithPanel(const Arguments& args, const pxlive::SessionOptions& options, const Patch& patch,
                  GraphProcessor& processor, FileSource* source) {
    PanelGraph panel(patch, processor.exchange());
    std::optional<AudioMeter> meter;
    if (patch.output_channels > 0) {
        meter.emplace(patch.output_channels);
        processor.tap(&*meter);
    }
    LivePanel::AudioSide audio;
    audio.value = [&processor](int32_t module, int32_t pin) {
        return processor.shownValue(module, pin);
    };
    audio.set = [&processor](const PinValue& value) { return processor.exchange().toAudio(value); };
    audio.meter = meter ? &*meter : nullptr;
    LivePanel live(patch, panel, std::move(audio), panelPort(args), args.flag("open"), std::cout);
    LiveExtras extras;
    extras.poll = [&live](int64_t now_ms) { return live.poll(now_ms); };
    extras.end = [&live] { live.stop(); };
    return runLive(args, options, "patch", patch, processor, source, std::nullopt,
                   "MODULE.PIN=VALUE", panel, extras);
}
#endif

}  // namespace

int patchLive(const Arguments& args) {
    // The server decides the period and rate, the ports are the output, and the audio side
    // plays alone, or beside the GUI sides a page shows.
    args.refuseMode(OptionMode::kOffline, "for offline runs, not --live");
    const bool panel_asked = panelRequested(args);
    if (args.positional().empty() || args.positional().size() > 2) {
        throw UsageError("usage: pxhost patch PATCH --live [IN] (the output is the ports)");
    }
    const PatchFile file = readPatchFile(args.positional()[0]);
    const Patch patch = resolvePatch(file);
    const pxlive::SessionOptions options = liveSessionOptions(args);
    std::unique_ptr<FileSource> source;
    if (args.positional().size() == 2) {
        if (patch.input_channels == 0) {
            throw UsageError("the patch reads no input (no in.N wire): give only PATCH");
        }
        source = std::make_unique<FileSource>(args.positional()[1]);
        checkInputChannels(patch, source->channels(), args.positional()[1]);
    }
    GraphProcessor processor(
        patch, verbosity() == Verbosity::kVerbose ? kLiveStatesVerbose : kLiveStatesShown,
        GraphProcessor::patchChannels(patch));
    if (!panel_asked) {
        PanelGraph panel(patch, processor.exchange());
        return runLive(args, options, "patch", patch, processor, source.get(), std::nullopt,
                       "MODULE.PIN=VALUE", panel);
    }
#ifdef PXHOST_PANEL
    return playWithPanel(args, options, patch, processor, source.get());
#else
    return kExitSuccess;  // panelRequested() refused --panel already
#endif
}

}  // namespace pxcli
