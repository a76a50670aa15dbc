/*
 * Reduces the records of a run to counts and one verdict. tally() walks plug-ins and their
 * modules, adding up checks by outcome and unlisted plug-ins by status, and then derives the
 * verdict from those counts and the run's own flags. fails() judges a single result by the same
 * rule for outcomes.
 */
#include "validate/results.h"

namespace pxcli::validate {
namespace {

void count(const std::vector<CheckRecord>& checks, Totals* totals) {
    for (const CheckRecord& record : checks) {
        ++totals->checks;
        // The outcome's value is the array index, so kCrashed has to stay the last enumerator,
        // from which kOutcomes is computed.
        ++totals->outcomes[static_cast<size_t>(record.result.outcome())];
    }
}

}  // namespace

bool fails(const Result& result, bool strict) {
    switch (result.outcome()) {
    case Outcome::kFailed:
    case Outcome::kCrashed:
        return true;
    case Outcome::kWarning:
        return strict;
    case Outcome::kSuccess:
    case Outcome::kSkipped:
        return false;
    }
    // Reached only with a value outside the enumerators; it counts as failing.
    return true;
}

Totals tally(const RunRecord& run) {
    Totals totals;
    bool any_fails = false;
    for (const PluginRecord& plugin : run.plugins) {
        if (plugin.status != ListingStatus::kListed) {
            // Its checks are not counted, but the count made here fails the run further down.
            ++totals.not_validated[static_cast<size_t>(plugin.status)];
            continue;
        }
        ++totals.plugins;
        count(plugin.checks, &totals);
        for (const ModuleRecord& module : plugin.modules) {
            ++totals.modules;
            count(module.checks, &totals);
        }
    }
    for (const size_t n : totals.not_validated) {
        any_fails = any_fails || n > 0;
    }
    for (const Outcome outcome : {Outcome::kFailed, Outcome::kCrashed}) {
        any_fails = any_fails || totals.of(outcome) > 0;
    }
    any_fails = any_fails || (run.strict && totals.of(Outcome::kWarning) > 0) ||
                !run.unmatched_modules.empty() || run.budget_spent || run.interrupted_by != 0;
    // A run without checks does not pass, even when nothing in it failed.
    totals.nothing = totals.checks == 0;
    totals.passed = !totals.nothing && !any_fails;
    return totals;
}

}  // namespace pxcli::validate
