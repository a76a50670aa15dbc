// Running pxhost validate with --json and finding results in its document.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "pxhost_runner.h"

namespace pxtest {

using Json = nlohmann::json;

inline constexpr const char* kValidateSeed = "20240601";

struct Validated {
    int status = -1;
    Json doc;            // the results
    std::string report;  // the printed report, on standard error with --json
};

// pxhost validate --json ARGS...
inline Validated runValidate(std::vector<std::string> args, const ScratchFolder& folder,
                             std::chrono::seconds patience = kPatience) {
    args.insert(args.begin(), {"validate", "--json"});
    const Ran ran = runPxhost(args, folder, patience);
    Validated validated{ran.status, Json::parse(ran.out, nullptr, false), ran.err};
    EXPECT_FALSE(validated.doc.is_discarded()) << "not one JSON document: " << ran.out;
    return validated;
}

// pxhost validate --json --quick --seed kValidateSeed ARGS...
inline Validated validateJson(std::vector<std::string> args, const ScratchFolder& folder,
                              std::chrono::seconds patience = kPatience) {
    args.insert(args.begin(), {"--quick", "--seed", kValidateSeed});
    return runValidate(args, folder, patience);
}

// The plug-in of the run whose path ends in `file`; null when there is none.
inline Json pluginOf(const Json& doc, const std::string& file) {
    for (const Json& plugin : doc.value("plugins", Json::array())) {
        const std::string path = plugin.value("path", "");
        if (path.size() >= file.size() &&
            path.compare(path.size() - file.size(), file.size(), file) == 0) {
            return plugin;
        }
    }
    return nullptr;
}

// A check's result: {"name", "outcome", "notes"}; of the plug-in's own checks when
// `module` is empty, else of the module of that name. Null when it did not run.
inline Json checkOf(const Json& plugin, const std::string& module, const std::string& check) {
    Json checks = Json::array();
    if (module.empty()) {
        checks = plugin.value("checks", Json::array());
    }
    for (const Json& m : plugin.value("modules", Json::array())) {
        if (m.value("name", "") == module) {
            checks = m.value("checks", Json::array());
        }
    }
    for (const Json& c : checks) {
        if (c.value("name", "") == check) {
            return c;
        }
    }
    return nullptr;
}

inline std::string outcomeOf(const Json& plugin, const std::string& module,
                             const std::string& check) {
    const Json c = checkOf(plugin, module, check);
    return c.is_null() ? "not run" : c.value("outcome", "");
}

// Whether one of the check's notes contains `text`.
inline bool notesMention(const Json& plugin, const std::string& module, const std::string& check,
                         const std::string& text) {
    const Json c = checkOf(plugin, module, check);
    for (const Json& note : c.is_null() ? Json::array() : c.value("notes", Json::array())) {
        if (note.get<std::string>().find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Texts a plug-in might hand over, for the escaping into the reports: every single byte,
// then random byte strings.
inline std::vector<std::string> awkwardTexts() {
    constexpr int kBytes = 256;
    constexpr int kRandomTexts = 1000;
    constexpr unsigned kLongest = 16;
    std::vector<std::string> texts;
    for (int byte = 0; byte < kBytes; ++byte) {
        texts.emplace_back(1, static_cast<char>(byte));
    }
    std::mt19937 random(7);
    for (int i = 0; i < kRandomTexts; ++i) {
        std::string text(random() % kLongest, '\0');
        for (char& c : text) {
            c = static_cast<char>(random());
        }
        texts.push_back(text);
    }
    return texts;
}

}  // namespace pxtest
