// pxhost validate's JSON report and the options around the reports: texts are escaped so
// that the document parses whatever bytes a plug-in gives, bad command lines stop before
// the run, and --only / --module narrow a run without changing what still runs.
#include <gtest/gtest.h>

#include "validate/markup.h"
#include "validate_results.h"

namespace {

using pxtest::checkOf;
using pxtest::Json;
using pxtest::outcomeOf;
using pxtest::pluginOf;
using pxtest::pluginPath;
using pxtest::ScratchFolder;
using pxtest::validateJson;

// Each case must give its exit status, its message on standard error, nothing on standard output
// and no file in the folder. The folder serves both cases, so a file left by the first would also
// fail the second.
TEST(PxhostValidateReports, BadCommandLinesStopBeforeTheRun) {
    ScratchFolder folder;
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--junit", "report.xml", "--only", "no-such-check", "x.so"},
         2,
         "--only names no check \"no-such-check\"; see --list-checks"},
        {{"--junit", "no-such-folder/report.xml", pluginPath("matrixdec")},
         2,
         "--junit: cannot write no-such-folder/report.xml: No such file or directory"},
    };
    for (const auto& c : cases) {
        // Run through runPxhost, not runValidate: that helper expects standard output to be one
        // JSON document, and here it must be empty.
        std::vector<std::string> args{"validate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto ran = pxtest::runPxhost(args, folder);
        EXPECT_EQ(ran.status, c.status) << c.message;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        EXPECT_TRUE(ran.out.empty()) << "nothing validated: " << ran.out;
        // The first case names a report path that could be written, so this also shows that the
        // check's name is refused before the report file is created.
        EXPECT_TRUE(folder.files().empty()) << "no report file";
    }
}

// ---- Escaping -------------------------------------------------------------------

TEST(PxhostValidateReports, JsonStringsParseWhateverTheBytes) {
    using pxcli::validate::jsonString;
    using pxcli::validate::validUtf8;
    // Well-formed UTF-8 comes back unchanged; anything else is kept readable as \xNN.
    const struct {
        std::string in;
        // What validUtf8 must give. "\\xC3" is four characters here, a backslash, x, C and 3, not
        // the byte itself.
        std::string utf8;
    } texts[] = {
        {"plain \"quoted\" <&>", "plain \"quoted\" <&>"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"cut \xC3", "cut \\xC3"},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"past U+10FFFF \xF4\x90\x80\x80", "past U+10FFFF \\xF4\\x90\\x80\\x80"},
        {"stray \x80 byte", "stray \\x80 byte"},
    };
    for (const auto& t : texts) {
        // The rejected sequences: C3 lacks its second byte, C0 AF is a two-byte form of "/", ED A0
        // 80 encodes U+D800 and F4 90 80 80 encodes U+110000. Each of their bytes is escaped on
        // its own.
        EXPECT_EQ(validUtf8(t.in), t.utf8) << t.in;
        // The backslash that validUtf8 puts in must itself be escaped in the JSON, or the parse
        // would fail on \x, which is no JSON escape.
        EXPECT_EQ(Json::parse(jsonString(t.in)).get<std::string>(), t.utf8) << t.in;
    }
    EXPECT_EQ(jsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
    for (const std::string& text : pxtest::awkwardTexts()) {
        // With exceptions off, a parse error gives a discarded value, so the loop goes on and
        // names each text that fails. Only parsing is checked here, not the value read back.
        EXPECT_FALSE(Json::parse(jsonString(text), nullptr, false).is_discarded())
            << validUtf8(text);
    }
}

// ---- Narrowing a run ------------------------------------------------------------

std::vector<std::string> namesOf(const Json& checks) {
    // Keeps the document's order, so the comparisons below fix the order of the checks and also
    // show that no others are listed.
    std::vector<std::string> names;
    for (const Json& c : checks) {
        names.push_back(c["name"]);
    }
    return names;
}

TEST(PxhostValidateReports, OnlyAndModuleNarrowARun) {
    ScratchFolder folder;
    // Modules by name and by index; the plug-in's own checks are left out.
    const auto narrowed = validateJson({"--only", "pins-dense", "--only", "pins-stable", "--module",
                                        "zk_Tick", "--module", "0", pluginPath("utilkit")},
                                       folder);
    EXPECT_EQ(narrowed.status, 0) << narrowed.report;
    const Json utilkit = pluginOf(narrowed.doc, "utilkit.so");
    EXPECT_TRUE(utilkit["checks"].empty());
    // Stops the test here if the count is wrong, because the lines below index both modules.
    ASSERT_EQ(utilkit["modules"].size(), 2u);
    // Module 0 comes first although --module zk_Tick was given before it: the results don't follow
    // the order of the options.
    EXPECT_EQ(utilkit["modules"][0]["name"], "zk_11Bools");
    EXPECT_EQ(utilkit["modules"][1]["name"], "zk_Tick");
    for (const Json& module : utilkit["modules"]) {
        EXPECT_EQ(namesOf(module["checks"]),
                  (std::vector<std::string>{"pins-dense", "pins-stable"}));
    }
    // --only alone keeps the plug-in's checks it names; --skip still wins.
    const auto registry = validateJson({"--only", "registry-dense", "--only", "pins-dense",
                                        "--skip", "pins-dense", pluginPath("matrixdec")},
                                       folder);
    const Json matrixdec = pluginOf(registry.doc, "matrixdec.so");
    EXPECT_EQ(namesOf(matrixdec["checks"]), std::vector<std::string>{"registry-dense"});
    // A check dropped by --skip stays in the document as "skipped", whereas one that --only
    // doesn't name is absent, which outcomeOf would give as "not run".
    EXPECT_EQ(outcomeOf(matrixdec, "ZK_Mid/SideToStereo-A", "pins-dense"), "skipped");
    // A --module that names nothing fails the run, instead of passing with nothing checked.
    const auto typo = validateJson({"--module", "zk_Tik", pluginPath("utilkit")}, folder);
    // Unlike an unknown check name, which exits with 2 and prints no document, an unknown module
    // name exits with 1 and still gives the JSON results.
    EXPECT_EQ(typo.status, 1);
    EXPECT_EQ(typo.doc["unmatched_modules"], Json::array({"zk_Tik"}));
    EXPECT_NE(
        typo.report.find("--module \"zk_Tik\" names no module of these plug-ins\ndid you mean "
                         "\"zk_Tick\"?\n"),
        std::string::npos)
        << typo.report;
    EXPECT_EQ(typo.doc["summary"]["passed"], false);
}

TEST(PxhostValidateReports, NarrowingKeepsEachChecksResult) {
    ScratchFolder folder;
    const std::string faulty = pxtest::fixturePlugin("faulty");
    // Both runs get the same seed from validateJson, so they differ only in what is selected.
    const auto full = validateJson({faulty}, folder);
    const auto one = validateJson(
        {"--only", "process-separate-buffers", "--module", "faulty_overrun", faulty}, folder);
    const Json expected =
        checkOf(pluginOf(full.doc, "faulty.so"), "faulty_overrun", "process-separate-buffers");
    // checkOf gives null for a check that did not run, and two nulls would compare equal below.
    ASSERT_FALSE(expected.is_null());
    // Compares the whole result, notes included, so a change in what the check reports shows even
    // when the outcome stays the same.
    EXPECT_EQ(checkOf(pluginOf(one.doc, "faulty.so"), "faulty_overrun", "process-separate-buffers"),
              expected)
        << "each check draws its own random numbers";
}

}  // namespace
