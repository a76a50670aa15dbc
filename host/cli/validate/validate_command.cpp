#include "validate/validate_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "commands/arguments.h"
#include "commands/option_table.h"
#include "io/atomic_file.h"
#include "io/file_clash.h"
#include "io/interruption.h"
#include "plugins/plugin_listing.h"
#include "plugins/plugin_lookup.h"
#include "text/cli_error.h"
#include "text/suggestion.h"
#include "text/text_table.h"
#include "validate/isolation.h"
#include "validate/json_report.h"
#include "validate/junit_report.h"
#include "validate/report.h"
#include "validate/results.h"

namespace pxcli {
namespace {

using validate::Check;
using validate::CheckRecord;
using validate::ModuleRecord;
using validate::PluginRecord;
using validate::Result;
using validate::Scope;

constexpr const char* kSynopsis =
    "pxhost validate [--seed N] [--strict] [--quick] [--in-process] [--skip CHECK]... "
    "[--only CHECK]... [--module NAME]... [--timeout S] [--budget S] [--json] [--junit FILE] "
    "[--list-checks] PLUGIN...";
// Random trials per check: quick for test suites, normal, and strict.
constexpr int32_t kQuickRounds = 2;
constexpr int32_t kNormalRounds = 6;
constexpr int32_t kStrictRounds = 16;

// FNV-1a over the text, then mixed (splitmix64) with the other numbers: each check of
// each module gets a seed of its own, independent of which other checks run.
uint64_t checkSeed(uint64_t seed, const std::string& plugin_file, int32_t module,
                   const std::string& check) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : plugin_file + "/" + check) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    uint64_t z = seed ^ hash ^ (static_cast<uint64_t>(static_cast<uint32_t>(module)) << 32);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void listChecks() {
    TextTable table({"CHECK", "SCOPE", "DESCRIPTION"});
    for (const Check& check : validate::checkTable()) {
        table.add(
            {check.name, check.scope == Scope::kPlugin ? "plug-in" : "module", check.description});
    }
    table.printAligned(std::cout);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The values of a check-naming option; throws UsageError for a name no check has.
std::vector<std::string> checkNames(const Arguments& args, const std::string& option) {
    std::vector<std::string> names = args.values(option);
    for (const std::string& name : names) {
        const auto checks = validate::checkTable();
        if (std::none_of(checks.begin(), checks.end(),
                         [&name](const Check& c) { return name == c.name; })) {
            throw UsageError("--" + option + " names no check \"" + name + "\"; see --list-checks");
        }
    }
    return names;
}

struct Options {
    int32_t rounds = kNormalRounds;
    std::optional<int64_t> budget_seconds;  // for the whole run
    std::vector<std::string> skipped;
    std::vector<std::string> only;     // empty: every check
    std::vector<std::string> modules;  // empty: every module, and the plug-in's own checks
    validate::Isolation isolation;
};

class Validator {
public:
    Validator(const Options& options, validate::RunRecord& run, std::ostream& text)
        : m_options(options),
          m_run(run),
          m_report(text, verbosity() == Verbosity::kQuiet, verbosity() == Verbosity::kVerbose) {
        if (options.budget_seconds) {
            m_deadline = Clock::now() + std::chrono::seconds(*options.budget_seconds);
        }
    }

    void validatePlugin(const std::string& path) {
        PluginRecord& plugin = m_run.plugins.emplace_back();
        plugin.path = path;
        std::unique_ptr<pxhost::PluginLibrary> loaded;
        PluginListing listing;
        if (interruption() != 0) {
            listing.status = ListingStatus::kInterrupted;
            listing.reason = interruptedNote(interruption());
        } else if (budgetSpent()) {
            listing.status = ListingStatus::kTimedOut;
            listing.reason = "not examined: " + budgetNote();
        } else {
            listing = m_options.isolation.in_process ? listHere(path, &loaded)
                                                     : listInChild(path, childTimeout());
        }
        plugin.status = listing.status;
        plugin.reason = listing.reason;
        if (listing.status != ListingStatus::kListed) {
            m_report.pluginNotValidated(plugin);
            return;
        }
        for (const pxhost::ModuleInfo& m : listing.modules) {
            m_known_modules.push_back(m.name);
        }
        std::erase_if(listing.modules,
                      [this](const pxhost::ModuleInfo& m) { return !selected(m); });
        m_report.plugin(path, listing.modules.size());
        const std::string file = std::filesystem::path(path).filename().string();
        validate::Target target{path, loaded.get(), validate::kNoModule};
        // The plug-in's own checks make every module: one that hangs there would hang
        // again in each module's checks, so the rest of the plug-in is not run.
        std::string plugin_hung;
        // Narrowed to modules, a run leaves out what concerns the plug-in as a whole.
        if (m_options.modules.empty()) {
            plugin_hung = runChecks(target, file, Scope::kPlugin, "", plugin.checks);
        }
        for (const pxhost::ModuleInfo& info : listing.modules) {
            ModuleRecord& module = plugin.modules.emplace_back();
            module.index = info.index;
            module.name = info.name;
            module.id = info.id;
            m_report.module(module);
            target.module = info.index;
            runChecks(target, file, Scope::kModule, plugin_hung, module.checks);
        }
        if (interruption() != 0) {
            plugin.interrupted = true;
            plugin.reason = interruptedNote(interruption());
        }
    }

    // Prints the summary and answers the totals it shows.
    validate::Totals finish() {
        for (const std::string& name : m_options.modules) {
            if (!contains(m_matched, name) && !contains(m_run.unmatched_modules, name)) {
                m_run.unmatched_modules.push_back(name);
                std::cerr << "pxhost validate: --module \"" << name
                          << "\" names no module of these plug-ins"
                          << didYouMean(name, m_known_modules) << std::endl;
            }
        }
        m_run.budget_spent = m_budget_spent;
        m_run.interrupted_by = interruption();
        const validate::Totals totals = validate::tally(m_run);
        m_report.summary(m_run, totals);
        return totals;
    }

private:
    // Whether --module names the module, by name, id or index.
    bool selected(const pxhost::ModuleInfo& module) {
        if (m_options.modules.empty()) {
            return true;
        }
        bool any = false;
        for (const std::string& name : m_options.modules) {
            if (name == module.name || name == module.id || name == std::to_string(module.index)) {
                m_matched.push_back(name);
                any = true;
            }
        }
        return any;
    }

    using Clock = std::chrono::steady_clock;

    bool budgetSpent() {
        m_budget_spent = m_budget_spent || (m_deadline && Clock::now() >= *m_deadline);
        return m_budget_spent;
    }

    std::string budgetNote() const {
        return "the run's budget of " + std::to_string(*m_options.budget_seconds) + " s was spent";
    }

    // The time-out of the next child: --timeout, or less when the budget ends sooner.
    int childTimeout() const {
        int timeout = m_options.isolation.timeout_seconds;
        if (m_deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::seconds>(*m_deadline - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<int64_t>(left, 1, timeout));
        }
        return timeout;
    }

    // Runs the checks of a scope in table order and answers why the rest was not run
    // when the plug-in hung in one (or `hung`), else "". After a hang the remaining checks are
    // reported at once as not run: each would wait out its own time-out for the same fault. `hung`
    // is such a reason already known, for checks that are not to run at all.
    std::string runChecks(const validate::Target& target, const std::string& file, Scope scope,
                          std::string hung, std::vector<CheckRecord>& records) {
        for (const Check& check : validate::checkTable()) {
            if (check.scope != scope ||
                (!m_options.only.empty() && !contains(m_options.only, check.name))) {
                continue;
            }
            CheckRecord& record = records.emplace_back();
            record.check = &check;
            if (contains(m_options.skipped, check.name)) {
                record.result.skip("skipped on request (--skip)");
            } else if (interruption() != 0) {
                record.result.skip(interruptedNote(interruption()));
            } else if (!hung.empty()) {
                record.result.skip(hung);
            } else if (budgetSpent()) {
                record.result.skip(budgetNote());
            } else {
                std::mt19937_64 random(checkSeed(m_run.seed, file, target.module, check.name));
                validate::Isolation isolation = m_options.isolation;
                isolation.timeout_seconds = childTimeout();
                const auto start = Clock::now();
                const validate::CheckRun run =
                    validate::runCheck(check, target, random, m_options.rounds, isolation);
                record.seconds = std::chrono::duration<double>(Clock::now() - start).count();
                record.result = run.result;
                if (run.timed_out && !budgetSpent()) {
                    hung = std::string("the ") + (scope == Scope::kPlugin ? "plug-in" : "module") +
                           " hung in " + check.name;
                }
            }
            m_report.check(record);
        }
        return hung;
    }

    const Options& m_options;
    validate::RunRecord& m_run;
    validate::Report m_report;
    std::vector<std::string> m_matched;           // --module names that matched a module
    std::vector<std::string> m_known_modules;     // of the plug-ins listed, for "did you mean"
    std::optional<Clock::time_point> m_deadline;  // with --budget
    bool m_budget_spent = false;
};

bool writable(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

}  // namespace

const CommandUsage kValidateUsage{"validate",
                                  kSynopsis,
                                  "check every module of each plug-in",
                                  {&kSeedOption,
                                   &kValidateStrictOption,
                                   &kQuickOption,
                                   &kInProcessOption,
                                   &kSkipOption,
                                   &kOnlyOption,
                                   &kModuleOption,
                                   &kCheckTimeoutOption,
                                   &kBudgetOption,
                                   {&kJsonOption, "the report then goes to standard error"},
                                   &kJunitOption,
                                   &kListChecksOption},
                                  "pxhost validate --quick matrixdec"};

namespace {

// The run's level, seed, checks, modules and limits, as the command line gives them.
void readRunOptions(const Arguments& args, validate::RunRecord& run, Options& options) {
    if (args.flag("strict") && args.flag("quick")) {
        throw UsageError("--strict and --quick exclude each other");
    }
    const std::optional<int64_t> seed = args.whole("seed");
    run.seed = seed ? static_cast<uint64_t>(*seed) : std::random_device{}() & 0xFFFFFFFFu;
    run.strict = args.flag("strict");
    run.level = run.strict ? "strict" : args.flag("quick") ? "quick" : "normal";
    options.rounds = run.strict ? kStrictRounds : args.flag("quick") ? kQuickRounds : kNormalRounds;
    options.skipped = checkNames(args, "skip");
    options.only = checkNames(args, "only");
    options.modules = args.values("module");
    options.isolation.in_process = args.flag("in-process");
    options.isolation.timeout_seconds = static_cast<int>(*args.whole("timeout"));
    if (const std::optional<int64_t> budget = args.whole("budget")) {
        options.budget_seconds = *budget;
    }
    run.in_process = options.isolation.in_process;
    run.budget_seconds = options.budget_seconds.value_or(0);
}

// A report that cannot be written is a fault of the command line, found before any
// check runs rather than after all of them.
void openReports(const Arguments& args, std::optional<AtomicFile>& junit) {
    std::vector<NamedFile> plugins;
    for (const std::string& name : args.positional()) {
        plugins.push_back({"the plug-in", findPluginFile(name).value_or("")});
    }
    refuseFileClashes(plugins, {{"--junit", args.value("junit").value_or("")}});
    if (const auto path = args.value("junit")) {
        try {
            junit.emplace(*path);
        } catch (const CliError& error) {
            throw UsageError(std::string("--junit: ") + error.what());
        }
    }
    if (args.flag("json") && !writable(STDOUT_FILENO)) {
        throw UsageError("--json: standard output is not open for writing");
    }
}

// The JSON document and the JUnit file, then the end an interruption asks for.
void writeReports(const Arguments& args, const validate::RunRecord& run,
                  const validate::Totals& totals, std::optional<AtomicFile>& junit) {
    if (args.flag("json")) {
        validate::writeJson(run, totals, std::cout);
    }
    if (junit) {
        std::ostringstream xml;
        validate::writeJunit(run, xml);
        junit->writeAndCommit(xml.str());
    }
    if (const int signal_number = interruption(); signal_number != 0) {
        std::cout.flush();
        std::cerr << "pxhost validate: interrupted by " << signalName(signal_number)
                  << "; the checks left are reported as not run" << std::endl;
        endByInterruption(signal_number);
    }
}

}  // namespace

int validateCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kValidateUsage.options);
    if (args.flag("list-checks")) {
        listChecks();
        return kExitSuccess;
    }
    args.expectPositional(kSynopsis);
    validate::RunRecord run;
    Options options;
    readRunOptions(args, run, options);
    // Isolated, an interruption kills the running check and the reports are still written,
    // naming what was not run; in process, nothing could stop a module that blocks signals.
    std::optional<InterruptionScope> reporting;
    if (!run.in_process) {
        reporting.emplace(InterruptionAnswer::kReport);
    }
    std::optional<AtomicFile> junit;
    openReports(args, junit);
    // With --json, standard output carries the document alone; the report goes to
    // standard error, so a log still shows the seed and the progress.
    std::ostream& text = args.flag("json") ? std::cerr : std::cout;
    // Written out before any child runs: a log can replay the run however it ends.
    // Quiet, the summary gives the seed.
    if (verbosity() != Verbosity::kQuiet) {
        text << "pxhost validate: seed " << run.seed << ", " << run.level << " level, "
             << (run.in_process ? "in process" : "each check in a child process") << std::endl;
    }
    Validator validator(options, run, text);
    for (const std::string& path : args.positional()) {
        validator.validatePlugin(path);
    }
    const validate::Totals totals = validator.finish();
    writeReports(args, run, totals, junit);
    return totals.passed ? kExitSuccess : kExitFailure;
}

}  // namespace pxcli
