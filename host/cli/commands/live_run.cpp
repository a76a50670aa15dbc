#include "commands/live_run.h"

#include <atomic>
#include <iostream>
#include <stdexcept>
#include <string>

#include "cli_error.h"
#include "commands/option_table.h"
#include "io/interruption.h"
#include "liveplay/live_report.h"
#include "liveplay/live_script.h"
#include "liveplay/typed_commands.h"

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
            std::optional<int32_t> module, const char* setting_form) {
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
        script.emplace(*path, patch, module);
    }
    // SIGINT, SIGTERM and SIGHUP end the run with its report, then the program by the signal.
    const InterruptionScope reporting(InterruptionAnswer::kReport);
    std::atomic<bool> stop{false};
    pxlive::SessionReport report;
    try {
        report = pxlive::runSession(processor, source, options, stop, [&] {
            stop = interruption() != 0;
            typed.poll();
            if (script) {
                script->poll(exchange);
            }
            // No GUI side plays here: what the audio side sends one is let go, so that the
            // ring never fills and nothing waits.
            for (PinValue value; exchange.takeForPanel(value);) {
            }
        });
    } catch (const std::runtime_error& error) {
        throw CliError(error.what());
    }
    const bool broke = printLiveReport(std::cout, command, report, processor.moduleTallies());
    printLiveStates(std::cout, patch, processor);
    if (const HostExchange::Overflows lost = exchange.overflows(); lost.total() > 0) {
        std::cout << "exchange: " << lost.to_audio << " values to the audio side and "
                  << lost.to_panel << " to the GUI sides refused, the rings being full\n";
    }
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
