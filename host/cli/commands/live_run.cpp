#include "commands/live_run.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <string>

#include "cli_error.h"
#include "engine/patch_report.h"
#include "host_clock.h"
#include "io/interruption.h"
#include "liveplay/live_report.h"
#include "liveplay/live_script.h"
#include "liveplay/typed_commands.h"

namespace pxcli {
namespace {

constexpr double kMaxSeconds = 7 * 24 * 3600.0;

}  // namespace

pxlive::SessionOptions liveSessionOptions(const Arguments& args) {
    pxlive::SessionOptions options;
    if (const auto name = args.value("name")) {
        options.client_name = *name;
    }
    options.connect = args.flag("connect");
    options.loop = args.flag("loop");
    if (args.value("seconds")) {
        options.seconds = args.real("seconds", 0.0, 0.0, kMaxSeconds);
    }
    return options;
}

int runLive(const Arguments& args, const pxlive::SessionOptions& options, const char* command,
            const Patch& patch, GraphProcessor& processor, FileSource* source,
            std::optional<int32_t> module, const char* setting_form, PanelGraph& panel,
            const LiveExtras& extras) {
    pxlive::CommandQueue own_commands;
    pxlive::CommandQueue& commands = extras.commands != nullptr ? *extras.commands : own_commands;
    for (const std::string& setting : args.values("set")) {
        try {
            commands.push(processor.parseSetting(setting, module));
        } catch (const std::invalid_argument& error) {
            // As everywhere: a value the pin does not take fails (1); a setting that is
            // not MODULE.PIN=VALUE at all is a command-line error (2).
            const std::string message = std::string("--set: ") + error.what();
            if (setting.find('=') == std::string::npos) {
                throw UsageError(message);
            }
            throw CliError(message);
        }
    }
    TypedCommands typed(
        [&processor, module](const std::string& text) {
            return processor.parseSetting(text, module);
        },
        std::string("pxhost ") + command, setting_form, commands);
    std::optional<LiveScript> script;
    if (const auto path = args.value("script")) {
        script.emplace(*path, patch, !module.has_value());
    }
    // SIGINT, SIGTERM and SIGHUP end the run with its report, then the program by the signal.
    reportInterruptions();
    std::atomic<bool> stop{false};
    pxlive::SessionReport report;
    const auto start = std::chrono::steady_clock::now();
    try {
        report = pxlive::runSession(processor, source, options, stop, commands, [&] {
            stop = interruption() != 0;
            const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
            // The modules' clock follows the wall clock, as the server's periods do; while
            // a script plays, its steps set it, at the times they happen.
            if (!script || script->finished()) {
                pxhost::HostClock::set(static_cast<int32_t>(now_ms));
            }
            // As offline, the page comes once the script has played.
            if (extras.poll && (!script || script->finished()) && extras.poll(now_ms)) {
                stop = true;
            }
            typed.poll();
            if (script) {
                // The timeline opens at the rate and period the server gave.
                if (!script->started() && processor.period() > 0) {
                    script->start(
                        std::cout, processor.sampleRate(), processor.period(), panel,
                        [&processor](int32_t m, int32_t pin) {
                            return processor.shownValue(m, pin);
                        },
                        processor.exchange());
                }
                script->poll(now_ms);
            }
        });
    } catch (const std::runtime_error& error) {
        throw CliError(error.what());
    }
    if (extras.end) {
        extras.end();
    }
    if (script && script->started()) {
        script->end();
    }
    const bool broke = printLiveReport(std::cout, command, report, processor.moduleTallies());
    printLiveStates(std::cout, patch, processor);
    if (panel.initialised()) {
        panel.close();
    }
    printPanelFindings(std::cout, panel);
    if (report.server_stopped) {
        throw CliError("the JACK server stopped");
    }
    if (report.server_silent) {
        std::cerr << "pxhost " << command
                  << ": warning: the JACK server sent no period at the end of the run\n";
    }
    if (const int signal_number = interruption(); signal_number != 0) {
        endByInterruption(signal_number);
    }
    if (broke && args.flag("strict")) {
        std::cerr << "pxhost: the audio callback broke the real-time rules (--strict)\n";
        return 1;
    }
    return kExitSuccess;
}

}  // namespace pxcli
