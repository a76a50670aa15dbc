#include "validate_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>

#include "arguments.h"
#include "cli_error.h"
#include "isolation.h"
#include "plugin_lookup.h"
#include "report.h"
#include "text_table.h"

namespace pxcli {
namespace {

using validate::Check;
using validate::Context;
using validate::Result;
using validate::Scope;

constexpr const char* kSynopsis =
    "pxhost validate [--seed N] [--strict] [--quick] [--in-process] [--skip CHECK]... "
    "[--timeout S] [--list-checks] PLUGIN...";
// Random trials per check: quick for test suites, normal, and strict.
constexpr int32_t kQuickRounds = 2;
constexpr int32_t kNormalRounds = 6;
constexpr int32_t kStrictRounds = 16;
constexpr int64_t kDefaultTimeout = 60;
constexpr int64_t kMaxTimeout = 3600;
constexpr int32_t kNoModule = -1;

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

struct Options {
    uint64_t seed = 0;
    int32_t rounds = kNormalRounds;
    bool strict = false;
    std::vector<std::string> skipped;
    validate::Isolation isolation;
};

class Validator {
public:
    explicit Validator(const Options& options) : m_options(options), m_report(std::cout) {}

    void validatePlugin(const std::string& path) {
        std::unique_ptr<pxhost::PluginLibrary> plugin;
        try {
            plugin = loadPlugin(path);
        } catch (const CliError& error) {
            m_report.pluginNotLoaded(path, error.what());
            return;
        }
        const std::string file = std::filesystem::path(path).filename().string();
        const std::vector<pxhost::ModuleInfo> modules = plugin->modules();
        m_report.plugin(path, modules.size());
        runChecks(*plugin, file, nullptr, Scope::kPlugin);
        for (const pxhost::ModuleInfo& module : modules) {
            m_report.module(module);
            runChecks(*plugin, file, &module, Scope::kModule);
        }
    }

    bool finish() { return m_report.summary(m_options.seed, m_options.strict); }

private:
    void runChecks(const pxhost::PluginLibrary& plugin, const std::string& file,
                   const pxhost::ModuleInfo* module, Scope scope) {
        for (const Check& check : validate::checkTable()) {
            if (check.scope != scope) {
                continue;
            }
            const auto& skipped = m_options.skipped;
            if (std::find(skipped.begin(), skipped.end(), check.name) != skipped.end()) {
                Result result;
                result.skip("skipped on request (--skip)");
                m_report.check(check, result);
                continue;
            }
            std::mt19937_64 random(checkSeed(
                m_options.seed, file, module != nullptr ? module->index : kNoModule, check.name));
            Context context{plugin, module, random, m_options.rounds};
            m_report.check(check, validate::runCheck(check, context, m_options.isolation));
        }
    }

    const Options& m_options;
    validate::Report m_report;
};

}  // namespace

const CommandUsage kValidateUsage{"validate", kSynopsis, "check every module of each plug-in"};

int validateCommand(const std::vector<std::string>& words) {
    const Arguments args(words, {{"seed", true},
                                 {"strict", false},
                                 {"quick", false},
                                 {"in-process", false},
                                 {"skip", true},
                                 {"timeout", true},
                                 {"list-checks", false}});
    if (args.flag("list-checks")) {
        listChecks();
        return kExitSuccess;
    }
    args.expectPositional(1, SIZE_MAX, kSynopsis);
    if (args.flag("strict") && args.flag("quick")) {
        throw UsageError("--strict and --quick exclude each other");
    }
    Options options;
    options.seed = args.value("seed") ? static_cast<uint64_t>(args.integer("seed", 0, 0, INT64_MAX))
                                      : std::random_device{}() & 0xFFFFFFFFu;
    options.strict = args.flag("strict");
    options.rounds = options.strict       ? kStrictRounds
                     : args.flag("quick") ? kQuickRounds
                                          : kNormalRounds;
    options.skipped = args.values("skip");
    for (const std::string& name : options.skipped) {
        const auto checks = validate::checkTable();
        if (std::none_of(checks.begin(), checks.end(),
                         [&name](const Check& c) { return name == c.name; })) {
            throw UsageError("--skip names no check \"" + name + "\"; see --list-checks");
        }
    }
    options.isolation.in_process = args.flag("in-process");
    options.isolation.timeout_seconds =
        static_cast<int>(args.integer("timeout", kDefaultTimeout, 1, kMaxTimeout));

    std::cout << "pxhost validate: seed " << options.seed << ", "
              << (options.strict       ? "strict"
                  : args.flag("quick") ? "quick"
                                       : "normal")
              << " level, "
              << (options.isolation.in_process ? "in process" : "each check in a child process")
              << '\n';
    Validator validator(options);
    for (const std::string& path : args.positional()) {
        validator.validatePlugin(path);
    }
    return validator.finish() ? kExitSuccess : kExitFailure;
}

}  // namespace pxcli
