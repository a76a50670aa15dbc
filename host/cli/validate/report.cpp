#include "validate/report.h"

#include <cstdio>

#include "text/text_format.h"

namespace pxcli::validate {
namespace {

constexpr size_t kNotesShown = 5;
constexpr int kOutcomeWidth = 8;
constexpr int kNameWidth = 26;

}  // namespace

void Report::plugin(const std::string& path, size_t modules) {
    m_indent = "  ";
    m_out << '\n' << path << ": " << counted(modules, "module", "modules") << '\n';
}

void Report::pluginNotValidated(const PluginRecord& plugin) {
    m_out << '\n'
          << plugin.path << ": " << listingStatusName(plugin.status) << ", " << plugin.reason
          << std::endl;
}

void Report::module(const ModuleRecord& module) {
    m_indent = "    ";
    m_out << "  " << module.name << " (module " << module.index << ")\n";
}

void Report::check(const Check& check, const Result& result) {
    const auto& notes = result.notes();
    const bool reason = result.outcome() == Outcome::kSkipped && !notes.empty();
    char line[128];
    std::snprintf(line, sizeof line, "%-*s %-*s", kOutcomeWidth, outcomeName(result.outcome()),
                  reason ? kNameWidth : 0, check.name);
    m_out << m_indent << line << (reason ? notes.front() : "") << '\n';
    if (result.outcome() != Outcome::kSkipped) {
        for (size_t i = 0; i < notes.size() && i < kNotesShown; ++i) {
            m_out << m_indent << "    " << notes[i] << '\n';
        }
        if (notes.size() > kNotesShown) {
            m_out << m_indent << "    ... and " << notes.size() - kNotesShown << " more\n";
        }
    }
    // A CI log shows how far a run got, even one that is stopped from outside.
    m_out.flush();
}

void Report::summary(const RunRecord& run, const Totals& totals) {
    const size_t warnings = totals.of(Outcome::kWarning);
    m_out << "\nsummary: " << counted(totals.plugins, "plug-in", "plug-ins") << ", "
          << counted(totals.modules, "module", "modules") << ", "
          << counted(totals.checks, "check", "checks") << ": " << totals.of(Outcome::kSuccess)
          << " success, " << totals.of(Outcome::kFailed) << " failed, "
          << totals.of(Outcome::kSkipped) << " skipped, " << warnings << " warning"
          << (warnings == 1 ? "" : "s") << ", " << totals.of(Outcome::kCrashed) << " crashed";
    std::string separator = "; not validated: ";
    for (const ListingStatus status :
         {ListingStatus::kNotLoaded, ListingStatus::kCrashed, ListingStatus::kTimedOut}) {
        if (totals.of(status) > 0) {
            m_out << separator << totals.of(status) << ' ' << listingStatusName(status);
            separator = ", ";
        }
    }
    m_out << '\n';
    for (const std::string& name : run.unmatched_modules) {
        m_out << "--module \"" << name << "\" names no module of these plug-ins\n";
    }
    m_out << "seed " << run.seed << " (replay with --seed " << run.seed
          << (run.strict ? " --strict" : "") << ")\n";
    if (totals.nothing) {
        m_out << "FAILED: nothing was validated\n";
    } else if (totals.passed) {
        m_out << "PASSED\n";
    } else {
        const bool by_warnings = run.strict && warnings > 0;
        m_out << "FAILED" << (by_warnings ? " (with --strict every warning fails)" : "") << '\n';
    }
    m_out.flush();
}

}  // namespace pxcli::validate
