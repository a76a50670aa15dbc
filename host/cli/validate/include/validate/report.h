// What pxhost validate prints: each check's outcome and notes as it finishes, and the
// summary at the end. Quiet, it prints only what needs attention (failures, warnings,
// crashes, files not validated) and the summary; verbose, each check's time too.
#pragma once

#include <ostream>
#include <string>

#include "validate/check.h"
#include "validate/results.h"

namespace pxcli::validate {

class Report {
public:
    Report(std::ostream& out, bool quiet, bool timed)
        : m_out(out), m_quiet(quiet), m_timed(timed) {}

    void plugin(const std::string& path, size_t modules);
    void pluginNotValidated(const PluginRecord& plugin);
    void module(const ModuleRecord& module);
    void check(const CheckRecord& record);
    void summary(const RunRecord& run, const Totals& totals);

private:
    // The plug-in and module lines not yet printed: quiet, they come only before a
    // check that needs attention.
    void printHeadings();

    std::ostream& m_out;
    bool m_quiet;
    bool m_timed;
    std::string m_indent;
    std::string m_plugin_heading;
    std::string m_module_heading;
};

}  // namespace pxcli::validate
