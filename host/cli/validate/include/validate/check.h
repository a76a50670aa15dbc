// What a validation check is: a named test of one plug-in or one module, and its result.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "plugin_library.h"

namespace pxcli::validate {

// In order of severity; a result keeps the most severe outcome it was given.
enum class Outcome { kSuccess, kSkipped, kWarning, kFailed, kCrashed };

const char* outcomeName(Outcome outcome);

class Result {
public:
    Outcome outcome() const { return m_outcome; }
    const std::vector<std::string>& notes() const { return m_notes; }
    // Why the check did not simply succeed, in one line: its first note. The text, JSON
    // and JUnit reports all give this same text.
    std::string reason() const { return m_notes.empty() ? std::string() : m_notes.front(); }

    void fail(const std::string& note) { add(Outcome::kFailed, note); }
    void warn(const std::string& note) { add(Outcome::kWarning, note); }
    void skip(const std::string& reason) { add(Outcome::kSkipped, reason); }
    void crash(const std::string& note) { add(Outcome::kCrashed, note); }
    void add(Outcome outcome, const std::string& note);

private:
    Outcome m_outcome = Outcome::kSuccess;
    std::vector<std::string> m_notes;
};

enum class Scope { kPlugin, kModule };

struct Context {
    const pxhost::PluginLibrary& plugin;
    const pxhost::ModuleInfo* module;  // null for plug-in checks
    std::mt19937_64& random;
    int32_t rounds;  // how many random trials a check makes, by level
};

struct Check {
    const char* name;  // kebab-case
    Scope scope;
    const char* description;  // one line
    void (*run)(Context& context, Result& result);
};

// Every check, in the order they run.
std::span<const Check> checkTable();

}  // namespace pxcli::validate
