#include "commands/live_run.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <string>

#include "commands/option_table.h"
#include "host_clock.h"
#include "io/interruption.h"
#include "liveplay/live_report.h"
#include "liveplay/live_script.h"
#include "liveplay/typed_commands.h"
#include "player/patch_report.h"
#include "text/cli_error.h"

namespace pxcli {
pxlive::SessionOptions liveSessionOptions(const Arguments& args) {
    pxlive::SessionOptions options;
    options.client_name = args.value("name").value_or(kClientNameOption.default_value);
    options.connect = args.flag("connect");
    options.loop = args.flag("loop");
    if (const std::optional<double> seconds = args.number("seconds")) {
        options.seconds = *seconds;
    }
    return options;
}

int runLive(const Arguments& args, const pxlive::SessionOptions& options, const char* command,
            const Patch& patch, GraphProcessor& processor, FileSource* source,
            std::optional<int32_t> module, const char* setting_form, PanelGraph& panel,
            const LiveExtras& extras) {
    HostExchange& exchange = processor.exchange();
    for (const std::string& setting : args.values("set")) {
        try {
            if (!exchange.toAudio(processor.parseSetting(setting, module))) {
                throw CliError("--set: more settings than the host takes at once");
            }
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
        std::string("pxhost ") + command, setting_form, exchange);
    std::optional<LiveScript> script;
    if (const auto path = args.value("script")) {
        script.emplace(*path, patch, !module.has_value());
    }
    // SIGINT, SIGTERM and SIGHUP end the run with its report, then the program by the signal.
    const InterruptionScope reporting(InterruptionAnswer::kReport);
    std::atomic<bool> stop{false};
    pxlive::SessionReport report;
    const auto start = std::chrono::steady_clock::now();
    try {
        report = pxlive::runSession(processor, source, options, stop, [&] {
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
            // Without a page, what the audio side sends the GUI sides is still taken once
            // no script step does, so the ring never fills and nothing waits.
            if (!extras.poll && (!script || script->finished())) {
                panel.takeFromAudio();
                panel.clearLogs();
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
    if (const HostExchange::Overflows lost = exchange.overflows(); lost.total() > 0) {
        std::cout << "exchange: " << lost.to_audio << " values to the audio side and "
                  << lost.to_panel << " to the GUI sides refused, the rings being full\n";
    }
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
