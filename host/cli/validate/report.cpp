#include "report.h"

#include <cstdio>

#include "text_format.h"

namespace pxcli::validate {
namespace {

constexpr size_t kNotesShown = 5;
constexpr int kOutcomeWidth = 8;
constexpr int kNameWidth = 26;

size_t count(const std::array<size_t, 5>& counts, Outcome outcome) {
    return counts[static_cast<size_t>(outcome)];
}

}  // namespace

void Report::plugin(const std::string& path, size_t modules) {
    ++m_plugins;
    m_indent = "  ";
    m_out << '\n' << path << ": " << counted(modules, "module", "modules") << '\n';
}

void Report::pluginNotLoaded(const std::string& path, const std::string& reason) {
    ++m_not_loaded;
    m_out << '\n' << path << ": FAILED, " << reason << '\n';
}

void Report::module(const pxhost::ModuleInfo& module) {
    ++m_modules;
    m_indent = "    ";
    m_out << "  " << module.name << " (module " << module.index << ")\n";
}

void Report::check(const Check& check, const Result& result) {
    ++m_counts[static_cast<size_t>(result.outcome())];
    const auto& notes = result.notes();
    const bool reason = result.outcome() == Outcome::kSkipped && !notes.empty();
    char line[128];
    std::snprintf(line, sizeof line, "%-*s %-*s", kOutcomeWidth, outcomeName(result.outcome()),
                  reason ? kNameWidth : 0, check.name);
    m_out << m_indent << line << (reason ? notes.front() : "") << '\n';
    if (result.outcome() == Outcome::kSkipped) {
        return;
    }
    for (size_t i = 0; i < notes.size() && i < kNotesShown; ++i) {
        m_out << m_indent << "    " << notes[i] << '\n';
    }
    if (notes.size() > kNotesShown) {
        m_out << m_indent << "    ... and " << notes.size() - kNotesShown << " more\n";
    }
}

bool Report::summary(uint64_t seed, bool strict) {
    const size_t failed = count(m_counts, Outcome::kFailed);
    const size_t crashed = count(m_counts, Outcome::kCrashed);
    const size_t warnings = count(m_counts, Outcome::kWarning);
    size_t checks = 0;
    for (const size_t n : m_counts) {
        checks += n;
    }
    const bool nothing = checks == 0;
    const bool passed =
        !nothing && failed == 0 && crashed == 0 && m_not_loaded == 0 && !(strict && warnings > 0);
    m_out << "\nsummary: " << counted(m_plugins, "plug-in", "plug-ins") << ", "
          << counted(m_modules, "module", "modules") << ", " << counted(checks, "check", "checks")
          << ": " << count(m_counts, Outcome::kSuccess) << " success, " << failed << " failed, "
          << count(m_counts, Outcome::kSkipped) << " skipped, " << warnings << " warning"
          << (warnings == 1 ? "" : "s") << ", " << crashed << " crashed";
    if (m_not_loaded > 0) {
        m_out << "; " << m_not_loaded << " not loaded";
    }
    m_out << "\nseed " << seed << " (replay with --seed " << seed << (strict ? " --strict" : "")
          << ")\n";
    if (nothing) {
        m_out << "FAILED: nothing was validated\n";
    } else if (passed) {
        m_out << "PASSED\n";
    } else {
        m_out << "FAILED" << (strict && warnings > 0 ? " (with --strict every warning fails)" : "")
              << '\n';
    }
    return passed;
}

}  // namespace pxcli::validate
