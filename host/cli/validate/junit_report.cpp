/*
 * Writes the run as JUnit XML in two passes. The first turns the records into suites of cases, one
 * suite for each plug-in and one more for module names that matched nothing; the second writes
 * them. The suites must be complete before writing starts, because the opening tags carry the
 * counts of what follows. The strict setting acts in the first pass alone, where it decides how a
 * warning ends.
 */
#include "validate/junit_report.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "text/text_format.h"
#include "validate/markup.h"

namespace pxcli::validate {
namespace {

constexpr const char* kPluginClass = "plug-in";
constexpr const char* kLoadCase = "load";
constexpr const char* kInterruptedCase = "every check run";
constexpr const char* kModuleOption = "--module";

// How a case ends in JUnit's terms: a failure is a finding, an error is a crash or a
// plug-in that could not be examined; a warning that does not fail the run passes with
// its notes as output.
enum class Verdict { kPassed, kSkipped, kFailure, kError };

// Starts as passed with empty texts, so the code that builds a case sets just what differs.
struct Case {
    Case(std::string class_name, std::string case_name, double time = 0)
        : classname(std::move(class_name)), name(std::move(case_name)), seconds(time) {}

    std::string classname;
    std::string name;
    double seconds;
    Verdict verdict = Verdict::kPassed;
    std::string type;     // the outcome, for failures and errors
    std::string message;  // the result's reason
    std::string body;     // every note, one a line
};

struct Suite {
    std::string name;
    std::vector<Case> cases;
};

// The counts both levels of the report carry.
struct Tally {
    size_t tests = 0;
    size_t failures = 0;
    size_t errors = 0;
    size_t skipped = 0;
    double seconds = 0;

    // Adds to the counts already held, so the same type serves one suite or, called repeatedly,
    // the whole report.
    void add(const Suite& suite) {
        for (const Case& c : suite.cases) {
            // Counts every case, whatever its verdict: 5 tests with 1 failure and 1 skipped leave
            // 3 that passed.
            ++tests;
            failures += c.verdict == Verdict::kFailure ? 1 : 0;
            errors += c.verdict == Verdict::kError ? 1 : 0;
            skipped += c.verdict == Verdict::kSkipped ? 1 : 0;
            seconds += c.seconds;
        }
    }
};

// Maps a check's outcome to a verdict. The type and texts are filled in for all outcomes, as a
// warning that passes prints them too.
Case checkCase(const std::string& classname, const CheckRecord& record, bool strict) {
    Case c(classname, record.check->name, record.seconds);
    const Result& result = record.result;
    const auto& notes = result.notes();
    c.type = outcomeName(result.outcome());
    c.message = result.reason();
    c.body = joined(notes, "\n");
    switch (result.outcome()) {
    case Outcome::kSuccess:
        break;
    case Outcome::kSkipped:
        c.verdict = Verdict::kSkipped;
        break;
    case Outcome::kWarning:
        // The one verdict that depends on the run: the same warning breaks a strict run and is
        // mere output in any other.
        c.verdict = strict ? Verdict::kFailure : Verdict::kPassed;
        break;
    case Outcome::kFailed:
        c.verdict = Verdict::kFailure;
        break;
    case Outcome::kCrashed:
        c.verdict = Verdict::kError;
        break;
    }
    return c;
}

Suite pluginSuite(const PluginRecord& plugin, bool strict) {
    Suite suite{plugin.path, {}};
    // A plug-in that could not be listed has a single case, "load", which ends as an error.
    // Without it the suite would be empty and look like a success.
    if (plugin.status != ListingStatus::kListed) {
        Case load(kPluginClass, kLoadCase);
        load.verdict = Verdict::kError;
        load.type = listingStatusName(plugin.status);
        load.message = load.body = plugin.reason;
        suite.cases.push_back(load);
        return suite;
    }
    for (const CheckRecord& record : plugin.checks) {
        suite.cases.push_back(checkCase(kPluginClass, record, strict));
    }
    for (const ModuleRecord& module : plugin.modules) {
        // The index keeps modules of the same name apart, as in "Gain (module 2)".
        const std::string classname =
            module.name + " (module " + std::to_string(module.index) + ")";
        for (const CheckRecord& record : module.checks) {
            suite.cases.push_back(checkCase(classname, record, strict));
        }
    }
    // Checks cut short make the plug-in's validation an error, whatever those run found.
    if (plugin.interrupted) {
        // Added after the cases of the checks that did finish, so their results stay in the
        // report.
        Case end(kPluginClass, kInterruptedCase);
        end.verdict = Verdict::kError;
        end.type = listingStatusName(ListingStatus::kInterrupted);
        end.message = end.body = plugin.reason;
        suite.cases.push_back(end);
    }
    return suite;
}

// Brings its own quotes, so callers write name= and then this. The flag tells xmlText that the
// text is for an attribute; element text is passed with false.
std::string attribute(const std::string& text) { return "\"" + xmlText(text, true) + "\""; }

// The quotes stay outside the formatted number, so even a value too long for the buffer
// leaves a well-formed attribute.
std::string seconds(double value) {
    // snprintf cuts off what does not fit and still ends the text with a null. Three decimals give
    // milliseconds: 1.23456 becomes 1.235.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return '"' + std::string(text) + '"';
}

// Begins with a space because both callers append it directly after a name attribute. The time has
// no quotes here, as seconds() supplies them.
std::string countAttributes(const Tally& tally) {
    return " tests=\"" + std::to_string(tally.tests) + "\" failures=\"" +
           std::to_string(tally.failures) + "\" errors=\"" + std::to_string(tally.errors) +
           "\" skipped=\"" + std::to_string(tally.skipped) + "\" time=" + seconds(tally.seconds);
}

void writeCase(const Case& c, std::ostream& out) {
    out << "    <testcase classname=" << attribute(c.classname) << " name=" << attribute(c.name)
        << " time=" << seconds(c.seconds);
    // Such a case needs an element of its own for the notes, so it cannot use the short closed
    // form below.
    const bool warning_output = c.verdict == Verdict::kPassed && !c.body.empty();
    if (c.verdict == Verdict::kPassed && !warning_output) {
        out << "/>\n";
        return;
    }
    out << ">\n";
    switch (c.verdict) {
    case Verdict::kPassed:
        // The outcome comes first in the text because a passed case has no type attribute to show
        // that this was a warning.
        out << "      <system-out>" << xmlText(c.type + ": " + c.body, false) << "</system-out>\n";
        break;
    case Verdict::kSkipped:
        // The message alone is written here, not the body with the full notes.
        out << "      <skipped message=" << attribute(c.message) << "/>\n";
        break;
    case Verdict::kFailure:
    case Verdict::kError: {
        // Failures and errors share one layout and differ in the element's name, which must be the
        // same in the opening and closing tag.
        const char* element = c.verdict == Verdict::kFailure ? "failure" : "error";
        out << "      <" << element << " message=" << attribute(c.message)
            << " type=" << attribute(c.type) << ">" << xmlText(c.body, false) << "</" << element
            << ">\n";
        break;
    }
    }
    out << "    </testcase>\n";
}

void writeSuite(const Suite& suite, const RunRecord& run, std::ostream& out) {
    // Counted afresh for this suite alone, since the tally in writeJunit covers all of them.
    Tally tally;
    tally.add(suite);
    out << "  <testsuite name=" << attribute(suite.name) << countAttributes(tally)
        << ">\n    <properties>\n"
        << "      <property name=\"seed\" value=\"" << run.seed << "\"/>\n"
        << "      <property name=\"level\" value=" << attribute(run.level) << "/>\n"
        << "    </properties>\n";
    for (const Case& c : suite.cases) {
        writeCase(c, out);
    }
    out << "  </testsuite>\n";
}

}  // namespace

void writeJunit(const RunRecord& run, std::ostream& out) {
    std::vector<Suite> suites;
    for (const PluginRecord& plugin : run.plugins) {
        suites.push_back(pluginSuite(plugin, run.strict));
    }
    // No such suite appears when all names matched. A name that matched nothing is a failure, so a
    // mistyped option cannot pass unnoticed.
    if (!run.unmatched_modules.empty()) {
        Suite unmatched{kModuleOption, {}};
        for (const std::string& name : run.unmatched_modules) {
            Case c(kModuleOption, name);
            c.verdict = Verdict::kFailure;
            c.type = "unmatched";
            c.message = c.body = "names no module of these plug-ins";
            unmatched.cases.push_back(c);
        }
        suites.push_back(unmatched);
    }
    // Runs over the finished suites, the unmatched one included: suites of 3 and 4 cases give
    // tests="7" at the top.
    Tally tally;
    for (const Suite& suite : suites) {
        tally.add(suite);
    }
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"pxhost validate\"" << countAttributes(tally) << ">\n";
    for (const Suite& suite : suites) {
        writeSuite(suite, run, out);
    }
    out << "</testsuites>\n";
}

}  // namespace pxcli::validate
