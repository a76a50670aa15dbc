/*
 * Runs one check in this process or in a child, and turns either way into a CheckRun. Both go
 * through runOn, but the child first loads the plug-in again and sends its result back as strings,
 * which the parent rebuilds. That list is read only when the child finished; for a time-out, an
 * interruption or a crash, the result is made from the ending's reason alone. send and received
 * must therefore agree on the order of the items.
 */
#include "validate/isolation.h"

#include <optional>

#include "io/child_process.h"
#include "plugin_library.h"
#include "plugins/plugin_lookup.h"
#include "text/cli_error.h"

namespace pxcli::validate {
namespace {

constexpr const char* kProcessNote = "the check's process ";
// This and kPluginNote are compared with the start of a crash reason, so they must match the
// wording of those reports, trailing space included.
constexpr const char* kModuleNote = "the module ";
constexpr const char* kPluginNote = "the plug-in ";

Result runOn(const Check& check, const pxhost::PluginLibrary& plugin, int32_t module_index,
             std::mt19937_64& random, int32_t rounds) {
    Result result;
    try {
        const std::vector<pxhost::ModuleInfo> modules = plugin.modules();
        // A copy that lives until runOn returns; the context points into it while the check runs.
        // It stays empty for kNoModule, which gives the check a null module.
        std::optional<pxhost::ModuleInfo> module;
        for (const pxhost::ModuleInfo& m : modules) {
            if (m.index == module_index) {
                module = m;
            }
        }
        if (module_index != kNoModule && !module) {
            result.fail("the registry no longer has module " + std::to_string(module_index));
            return result;
        }
        Context context{plugin, module ? &*module : nullptr, random, rounds};
        check.run(context, result);
    } catch (const CliError& error) {
        // CliError is itself a std::exception, so it has to be caught first to count as a failure
        // and not a crash. Notes added before the throw are kept.
        result.fail(error.what());
    } catch (const std::exception& error) {
        result.crash(std::string("an exception reached the validator: ") + error.what());
    }
    return result;
}

// A child's report: its outcome's number, then its notes, one item each.
void send(const Result& result, ChildChannel& channel) {
    channel.send(std::to_string(static_cast<int>(result.outcome())));
    for (const std::string& note : result.notes()) {
        channel.send(note);
    }
}

Result received(const std::vector<std::string>& items) {
    Result result;
    if (items.empty()) {
        result.crash(std::string(kProcessNote) + "reported nothing");
        return result;
    }
    const auto outcome = static_cast<Outcome>(std::stoi(items[0]));
    for (size_t i = 1; i < items.size(); ++i) {
        // Each note takes the final outcome, as only that was sent: a warning "a" and a failure
        // "b" arrive as 3, "a", "b" and are both added as failures.
        result.add(outcome, items[i]);
    }
    // With no notes the loop never passes the outcome on, so an empty note carries it.
    if (result.notes().empty() && outcome != Outcome::kSuccess) {
        result.add(outcome, "");
    }
    return result;
}

void runInChildProcess(const Check& check, const Target& target, std::mt19937_64& random,
                       int32_t rounds, ChildChannel& channel) {
    std::unique_ptr<pxhost::PluginLibrary> plugin;
    try {
        plugin = loadPlugin(target.path);
    } catch (const CliError& error) {
        // Sent as an ordinary report, so the parent sees a failed check and not a child that
        // reported nothing.
        Result result;
        result.fail(std::string("the plug-in did not load again: ") + error.what());
        send(result, channel);
        return;
    }
    send(runOn(check, *plugin, target.module, random, rounds), channel);
}

}  // namespace

CheckRun runCheck(const Check& check, const Target& target, std::mt19937_64& random, int32_t rounds,
                  const Isolation& isolation) {
    if (isolation.in_process) {
        // Needs target.loaded to be set; the child path uses only target.path.
        return {runOn(check, *target.loaded, target.module, random, rounds)};
    }
    const ChildReport report = runInChild(
        [&](ChildChannel& channel) { runInChildProcess(check, target, random, rounds, channel); },
        isolation.timeout_seconds);
    CheckRun run;
    switch (report.ending) {
    case ChildReport::Ending::kFinished:
        run.result = received(report.items);
        break;
    case ChildReport::Ending::kTimedOut:
        run.result.fail(report.reason);
        run.timed_out = true;
        break;
    case ChildReport::Ending::kInterrupted:
        run.result.skip(report.reason);
        break;
    case ChildReport::Ending::kCrashed:
        // A Windows function this host lacks stops the check, but is no fault of the
        // plug-in: the check's verdict is unknown, and the other checks still give theirs.
        if (pxhost::PluginLibrary::isMissingFunctionReport(report.reason)) {
            run.result.warn(report.reason + ": this check's verdict is unknown");
            break;
        }
        // A crash inside the plug-in names itself ("the module crashed in MOD_OPEN: ...").
        run.result.crash(report.reason.rfind(kModuleNote, 0) == 0 ||
                                 report.reason.rfind(kPluginNote, 0) == 0
                             ? report.reason
                             : kProcessNote + report.reason);
        break;
    }
    return run;
}

}  // namespace pxcli::validate
