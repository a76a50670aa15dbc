// Everything a validation run found, kept for the machine-readable reports written at
// its end, and the totals every report shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/plugin_listing.h"
#include "validate/check.h"

namespace pxcli::validate {

struct CheckRecord {
    const Check* check = nullptr;
    Result result;
    double seconds = 0;  // wall time, in the JUnit report only: it differs between replays
};

struct ModuleRecord {
    int32_t index = 0;
    std::string name;
    std::string id;
    std::vector<CheckRecord> checks;
};

struct PluginRecord {
    std::string path;
    ListingStatus status = ListingStatus::kListed;
    std::string reason;               // why it was not validated, or not to the end
    bool interrupted = false;         // listed, but a signal cut its checks short
    std::vector<CheckRecord> checks;  // the plug-in's own checks
    std::vector<ModuleRecord> modules;
};

struct RunRecord {
    uint64_t seed = 0;
    std::string level;  // "quick", "normal" or "strict"
    bool strict = false;
    bool in_process = false;
    int64_t budget_seconds = 0;  // 0: no budget
    bool budget_spent = false;   // some checks were not run for want of time
    int interrupted_by = 0;      // the signal that cut the run short, 0 for none
    std::vector<PluginRecord> plugins;
    std::vector<std::string> unmatched_modules;  // --module names no plug-in has
};

constexpr size_t kOutcomes = static_cast<size_t>(Outcome::kCrashed) + 1;

struct Totals {
    size_t plugins = 0;  // validated
    size_t modules = 0;
    size_t checks = 0;
    std::array<size_t, kOutcomes> outcomes{};  // by Outcome
    std::array<size_t, 5> not_validated{};     // plug-ins, by ListingStatus
    bool nothing = false;                      // no check ran
    bool passed = false;

    size_t of(Outcome outcome) const { return outcomes[static_cast<size_t>(outcome)]; }
    size_t of(ListingStatus status) const { return not_validated[static_cast<size_t>(status)]; }
};

Totals tally(const RunRecord& run);

// Whether a check's result makes the run fail (warnings do with --strict).
bool fails(const Result& result, bool strict);

}  // namespace pxcli::validate
