// What pxhost validate prints: each check's outcome and notes as it finishes, and the
// summary at the end.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "check.h"

namespace pxcli::validate {

class Report {
public:
    explicit Report(std::ostream& out) : m_out(out) {}

    void plugin(const std::string& path, size_t modules);
    void pluginNotLoaded(const std::string& path, const std::string& reason);
    void module(const pxhost::ModuleInfo& module);
    void check(const Check& check, const Result& result);

    // The summary; answers whether the run passed (with `strict`, warnings fail too).
    bool summary(uint64_t seed, bool strict);

private:
    std::ostream& m_out;
    std::string m_indent;
    std::array<size_t, 5> m_counts{};  // by Outcome
    size_t m_plugins = 0;
    size_t m_modules = 0;
    size_t m_not_loaded = 0;
};

}  // namespace pxcli::validate
