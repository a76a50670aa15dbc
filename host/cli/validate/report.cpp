/*
 * Prints a validation run as text while it goes on, then its totals and verdict. plugin() and
 * module() store heading lines and set the indentation that the following check() calls use, so
 * they must be called before the checks they introduce. Normally the headings are printed at once;
 * quiet, they wait until a check needs attention and are lost if none does. printHeadings()
 * empties them once written, so each appears at most once. summary() comes last and takes its
 * verdict from Totals rather than from what was printed.
 */
#include "validate/report.h"

#include <cstdio>

#include "io/interruption.h"
#include "text/text_format.h"

namespace pxcli::validate {
namespace {

// A result with 7 notes shows 5 lines and then "... and 2 more".
constexpr size_t kNotesShown = 5;
// The widths are minimums for padding: a longer name is not cut, it only pushes the reason to the
// right.
constexpr int kOutcomeWidth = 8;
constexpr int kNameWidth = 26;
constexpr int kTimeDigits = 2;  // hundredths of a second

}  // namespace

void Report::plugin(const std::string& path, size_t modules) {
    m_indent = "  ";
    m_plugin_heading = path + ": " + counted(modules, "module", "modules") + '\n';
    // Quiet, the last module of the previous plug-in may have left its heading unprinted; kept, it
    // would appear under this plug-in.
    m_module_heading.clear();
    if (!m_quiet) {
        printHeadings();
    }
}

void Report::pluginNotValidated(const PluginRecord& plugin) {
    // Goes straight to the stream, quiet or not, since a plug-in without checks would otherwise
    // leave no trace before the summary.
    m_out << (m_quiet ? "" : "\n") << plugin.path << ": " << listingStatusName(plugin.status)
          << ", " << plugin.reason << std::endl;
}

void Report::module(const ModuleRecord& module) {
    m_indent = "    ";
    // Assigned, not appended: an unprinted heading of an earlier module, which had nothing to
    // show, is dropped.
    m_module_heading = "  " + module.name + " (module " + std::to_string(module.index) + ")\n";
    if (!m_quiet) {
        printHeadings();
    }
}

void Report::printHeadings() {
    // Quiet, the blank line between plug-ins goes too: only lines that tell something.
    const bool blank_line = !m_quiet && !m_plugin_heading.empty();
    // Empty headings print nothing, so check() can call this every time. The blank line goes with
    // the plug-in heading only, never before a module's alone.
    m_out << (blank_line ? "\n" : "") << m_plugin_heading << m_module_heading;
    m_plugin_heading.clear();
    m_module_heading.clear();
}

void Report::check(const CheckRecord& record) {
    const Result& result = record.result;
    const Outcome outcome = result.outcome();
    if (m_quiet && (outcome == Outcome::kSuccess || outcome == Outcome::kSkipped)) {
        return;
    }
    printHeadings();
    const auto& notes = result.notes();
    // A skipped check has its reason on the same line as its name; the notes of other outcomes
    // follow on lines of their own.
    const bool reason = outcome == Outcome::kSkipped && !notes.empty();
    char line[128];
    // With no reason to follow, the width is 0 and the name gets no trailing spaces. The reason is
    // streamed separately, so the size of this buffer cannot cut it short.
    std::snprintf(line, sizeof line, "%-*s %-*s", kOutcomeWidth, outcomeName(outcome),
                  reason ? kNameWidth : 0, record.check->name);
    m_out << m_indent << line << (reason ? result.reason() : "");
    if (m_timed) {
        char time[32];
        std::snprintf(time, sizeof time, " (%.*f s)", kTimeDigits, record.seconds);
        m_out << time;
    }
    m_out << '\n';
    if (outcome != Outcome::kSkipped) {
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
    m_out << (m_quiet ? "" : "\n") << "summary: " << counted(totals.plugins, "plug-in", "plug-ins")
          << ", " << counted(totals.modules, "module", "modules") << ", "
          << counted(totals.checks, "check", "checks") << ": " << totals.of(Outcome::kSuccess)
          << " success, " << totals.of(Outcome::kFailed) << " failed, "
          << totals.of(Outcome::kSkipped) << " skipped, " << warnings << " warning"
          << (warnings == 1 ? "" : "s") << ", " << totals.of(Outcome::kCrashed) << " crashed";
    // The first status with a count takes the long separator and the later ones a comma, as in ";
    // not validated: 2 ..., 1 ...". If all counts are zero, nothing is added.
    std::string separator = "; not validated: ";
    for (const ListingStatus status : {ListingStatus::kNotLoaded, ListingStatus::kCrashed,
                                       ListingStatus::kTimedOut, ListingStatus::kInterrupted}) {
        if (totals.of(status) > 0) {
            m_out << separator << totals.of(status) << ' ' << listingStatusName(status);
            separator = ", ";
        }
    }
    m_out << '\n';
    if (run.budget_spent) {
        m_out << "the run's budget of " << run.budget_seconds
              << " s was spent before every check ran\n";
    }
    if (run.interrupted_by != 0) {
        m_out << "interrupted by " << signalName(run.interrupted_by) << " before every check ran\n";
    }
    m_out << "seed " << run.seed << " (replay with --seed " << run.seed
          << (run.strict ? " --strict" : "") << ")\n";
    // Tested before `passed`, which is false as well when no check ran, so that the more precise
    // message wins.
    if (totals.nothing) {
        m_out << "FAILED: nothing was validated\n";
    } else if (totals.passed) {
        m_out << "PASSED\n";
    } else {
        // Says that warnings counted against the run, not that they were the only cause: failed
        // checks may stand beside them.
        const bool by_warnings = run.strict && warnings > 0;
        m_out << "FAILED" << (by_warnings ? " (with --strict every warning fails)" : "") << '\n';
    }
    m_out.flush();
}

}  // namespace pxcli::validate
