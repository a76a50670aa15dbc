// What pxhost validate prints: each check's outcome and notes as it finishes, and the
// summary at the end.
#pragma once

#include <ostream>
#include <string>

#include "validate/check.h"
#include "validate/results.h"

namespace pxcli::validate {

class Report {
public:
    explicit Report(std::ostream& out) : m_out(out) {}

    void plugin(const std::string& path, size_t modules);
    void pluginNotValidated(const PluginRecord& plugin);
    void module(const ModuleRecord& module);
    void check(const Check& check, const Result& result);
    void summary(const RunRecord& run, const Totals& totals);

private:
    std::ostream& m_out;
    std::string m_indent;
};

}  // namespace pxcli::validate
