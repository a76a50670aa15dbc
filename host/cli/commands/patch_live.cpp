#include "commands/patch_live.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli_error.h"
#include "commands/command_usage.h"
#include "commands/live_run.h"
#include "engine/patch_file.h"
#include "engine/patch_wiring.h"
#include "liveplay/file_source.h"
#include "liveplay/graph_processor.h"

namespace pxcli {
int patchLive(const Arguments& args) {
    // The server decides the period and rate, the ports are the output, and the audio side
    // plays alone; the panel paces its run by the wall clock, a live run by the server.
    args.refuseMode(OptionMode::kOffline, "for offline runs, not --live");
    args.refuseMode(OptionMode::kPanel, "for the panel's run, not --live");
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
    return runLive(args, options, "patch", patch, processor, source.get(), std::nullopt,
                   "MODULE.PIN=VALUE");
}

}  // namespace pxcli
