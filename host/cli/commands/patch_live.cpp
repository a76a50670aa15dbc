#include "commands/patch_live.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli_error.h"
#include "commands/command_usage.h"
#include "engine/patch_file.h"
#include "engine/patch_wiring.h"
#include "liveplay/file_source.h"
#include "liveplay/graph_processor.h"
#include "liveplay/interrupt.h"
#include "liveplay/live_report.h"
#include "liveplay/live_script.h"
#include "liveplay/typed_commands.h"

namespace pxcli {
namespace {

constexpr double kMaxSeconds = 7 * 24 * 3600.0;

// What an offline run takes that a live one does not: the server decides the period and
// rate, the ports are the output, and the audio side plays alone.
constexpr const char* kOfflineOnly[] = {"block", "rate", "bits", "in-place", "threads"};

}  // namespace

int patchLive(const Arguments& args) {
    for (const char* option : kOfflineOnly) {
        if (args.value(option) || args.flag(option)) {
            throw UsageError(std::string("--") + option + " is for offline runs, not --live");
        }
    }
    // The panel paces its run by the wall clock, a live run goes at the server's pace.
    for (const char* option : {"panel", "port", "open"}) {
        if (args.value(option) || args.flag(option)) {
            throw UsageError(std::string("--") + option + " is for the panel's run, not --live");
        }
    }
    if (args.positional().empty() || args.positional().size() > 2) {
        throw UsageError("usage: pxhost patch PATCH --live [IN] (the output is the ports)");
    }
    const PatchFile file = readPatchFile(args.positional()[0]);
    const Patch patch = resolvePatch(file);
    pxlive::SessionOptions options;
    if (const auto name = args.value("name")) {
        options.client_name = *name;
    }
    options.connect = args.flag("connect");
    options.loop = args.flag("loop");
    if (args.value("seconds")) {
        options.seconds = args.real("seconds", 0.0, 0.0, kMaxSeconds);
    }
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
    pxlive::CommandQueue commands;
    for (const std::string& setting : args.values("set")) {
        try {
            commands.push(processor.parseSetting(setting));
        } catch (const std::invalid_argument& error) {
            throw UsageError(std::string("--set: ") + error.what());
        }
    }
    TypedCommands typed(
        [&processor](const std::string& text) { return processor.parseSetting(text); },
        "pxhost patch", "MODULE.PIN=VALUE", commands);
    std::optional<LiveScript> script;
    if (const auto path = args.value("script")) {
        script.emplace(*path, patch, std::nullopt);
    }
    const std::atomic<bool>& stop = stopOnInterrupt();
    pxlive::SessionReport report;
    try {
        report = pxlive::runSession(processor, source.get(), options, stop, commands, [&] {
            typed.poll();
            if (script) {
                script->poll(commands);
            }
        });
    } catch (const std::runtime_error& error) {
        throw CliError(error.what());
    }
    const bool broke = printLiveReport(std::cout, "patch", report, processor.moduleTallies());
    printLiveStates(std::cout, patch, processor);
    if (broke && args.flag("strict")) {
        std::cerr << "pxhost: the audio callback broke the real-time rules (--strict)\n";
        return 1;
    }
    return kExitSuccess;
}

}  // namespace pxcli
