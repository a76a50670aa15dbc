#include "plugins/report_merge.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "io/atomic_file.h"

namespace pxcli {
namespace {

using Json = nlohmann::ordered_json;
constexpr int kJsonIndent = 2;

// A file that cannot be opened gives an empty string, which then adds zero counts and no suites.
std::string readAll(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// The value of a numeric attribute of the first element named `element` in `xml`.
double attribute(const std::string& xml, const std::string& element, const std::string& name) {
    const size_t start = xml.find("<" + element + " ");
    const size_t at = xml.find(" " + name + "=\"", start);
    if (start == std::string::npos || at == std::string::npos) {
        return 0.0;
    }
    // The 3 covers the leading space and the two characters after the name. For ` tests="12"` the
    // offset is 5 + 3 = 8, the digit 1; atof stops at the closing quote.
    return std::atof(xml.c_str() + at + name.size() + 3);
}

// The testsuite elements of a JUnit document.
std::string suites(const std::string& xml) {
    // The space after the name keeps this from matching the enclosing testsuites element.
    const size_t first = xml.find("<testsuite ");
    const size_t end = xml.rfind("</testsuites>");
    return first == std::string::npos || end == std::string::npos ? std::string()
                                                                  : xml.substr(first, end - first);
}

// Numbers added member by member, objects within recursively; `passed` needs both.
void addSummary(Json& sum, const Json& other) {
    // The members of `sum` decide what is merged and by which rule; one found only in `other` is
    // not added. Counts 3 and 2 give 5, while strings keep the value in `sum`.
    for (auto& [key, value] : sum.items()) {
        if (!other.contains(key)) {
            continue;
        }
        if (value.is_object()) {
            addSummary(value, other[key]);
        } else if (value.is_boolean()) {
            value = value.get<bool>() && other[key].get<bool>();
        } else if (value.is_number_unsigned()) {
            value = value.get<uint64_t>() + other[key].get<uint64_t>();
        }
    }
}

}  // namespace

void mergeJunitFiles(const std::string& own, const std::string& foreign,
                     const std::string& output) {
    const std::string a = readAll(own);
    const std::string b = readAll(foreign);
    // The two runs' files are the merge's own: gone whether or not the merged one is written.
    std::filesystem::remove(own);
    std::filesystem::remove(foreign);
    std::ostringstream merged;
    merged << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"pxhost validate\"";
    for (const char* name : {"tests", "failures", "errors", "skipped"}) {
        merged << ' ' << name << "=\""
               << static_cast<long>(attribute(a, "testsuites", name) +
                                    attribute(b, "testsuites", name))
               << '"';
    }
    merged << " time=\"" << attribute(a, "testsuites", "time") + attribute(b, "testsuites", "time")
           << "\">\n  " << suites(a) << suites(b) << "</testsuites>\n";
    // Written whole or not at all, its errors reported, as every report is.
    AtomicFile(output).writeAndCommit(merged.str());
}

std::string mergeJsonTexts(const std::string& own, const std::string& foreign) {
    // With exceptions turned off, text that doesn't parse gives a discarded value instead of a
    // throw.
    Json merged = Json::parse(own, nullptr, false);
    const Json other = Json::parse(foreign, nullptr, false);
    if (merged.is_discarded() || other.is_discarded()) {
        // A run that wrote no document (it could not start) leaves the other's.
        return merged.is_discarded() ? foreign : own;
    }
    for (const Json& plugin : other.value("plugins", Json::array())) {
        merged["plugins"].push_back(plugin);
    }
    // Only names that both runs left unmatched stay, since a module may exist in just one run's
    // plug-ins. [a, b] and [b, c] give [b].
    Json unmatched = Json::array();
    for (const Json& name : merged.value("unmatched_modules", Json::array())) {
        const Json theirs = other.value("unmatched_modules", Json::array());
        if (std::find(theirs.begin(), theirs.end(), name) != theirs.end()) {
            unmatched.push_back(name);
        }
    }
    merged["unmatched_modules"] = unmatched;
    addSummary(merged["summary"], other.value("summary", Json::object()));
    return merged.dump(kJsonIndent) + "\n";
}

}  // namespace pxcli
