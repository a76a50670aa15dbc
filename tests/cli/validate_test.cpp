// pxhost validate: passes the project's plug-ins and fails the faulty fixture with clear
// findings; seeds replay; a run that validates nothing fails. Results are read from the
// --json document.
#include <gtest/gtest.h>

#include <regex>

#include "validate_results.h"

namespace {

using pxtest::checkOf;
using pxtest::Json;
using pxtest::notesMention;
using pxtest::outcomeOf;
using pxtest::pluginOf;
using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;
using pxtest::validateJson;

// Each case runs pxhost in its own scratch folder and judges it from outside, by exit status,
// printed text and the parsed JSON document. The document is read from the top down: pluginOf
// picks a plug-in by its file name, then outcomeOf, checkOf and notesMention narrow that to one
// check of one module. Sound plug-ins set what a pass looks like, exit status 0, and the faulty
// fixture what a failure does, exit status 1. Much of the text compared is pxhost's exact wording,
// so rewording a message there means changing it here too.
constexpr const char* kMatrixdecModule = "ZK_Mid/SideToStereo-A";

TEST(PxhostValidate, PassesTheProjectsPlugins) {
    ScratchFolder folder;
    const auto ran = validateJson(
        {pluginPath("matrixdec"), pluginPath("matrixenc"), pluginPath("utilkit")}, folder);
    EXPECT_EQ(ran.status, 0) << ran.report;
    const Json& summary = ran.doc["summary"];
    EXPECT_EQ(summary["plugins"], 3);
    // Summed through moduleCount instead of written as a number, so the test names no total of its
    // own.
    EXPECT_EQ(summary["modules"], pxtest::moduleCount("matrixdec") +
                                      pxtest::moduleCount("matrixenc") +
                                      pxtest::moduleCount("utilkit"));
    EXPECT_EQ(summary["failed"], 0);
    EXPECT_EQ(summary["passed"], true);
    const Json matrixdec = pluginOf(ran.doc, "matrixdec.so");
    EXPECT_EQ(outcomeOf(matrixdec, kMatrixdecModule, "process-in-place"), "success");
    EXPECT_EQ(outcomeOf(matrixdec, kMatrixdecModule, "gui-record"), "skipped")
        << "matrixdec has no GUI side";
    const std::string& report = ran.report;
    // Compares the last 51 characters of the report: substr starts that far from the end and runs
    // to it. Anything printed after PASSED, even a blank line, shifts the window and fails the
    // comparison.
    EXPECT_EQ(report.substr(report.size() - std::string("seed 20240601 (replay with --seed "
                                                        "20240601)\nPASSED\n")
                                                .size()),
              "seed 20240601 (replay with --seed 20240601)\nPASSED\n")
        << "the summary comes last";
}

TEST(PxhostValidate, FailsTheFaultyFixtureWithClearFindings) {
    ScratchFolder folder;
    const auto ran = validateJson({pxtest::fixturePlugin("faulty")}, folder);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.doc["summary"]["passed"], false);
    const Json faulty = pluginOf(ran.doc, "faulty.so");
    // faulty_overrun writes one sample past each stretch.
    for (const char* check : {"process-separate-buffers", "process-in-place"}) {
        EXPECT_EQ(outcomeOf(faulty, "faulty_overrun", check), "failed") << check;
    }
    // The notes are matched in two fragments because the sample number and the stretch's bounds
    // stand between and after them, and the test does not fix those.
    EXPECT_TRUE(notesMention(faulty, "faulty_overrun", "process-separate-buffers",
                             "pin 1 \"Out\": sample "));
    EXPECT_TRUE(notesMention(faulty, "faulty_overrun", "process-separate-buffers",
                             "written outside the stretch ["));
    // faulty_insomniac never sleeps: a warning, which alone does not fail a run.
    EXPECT_EQ(outcomeOf(faulty, "faulty_insomniac", "sleep-when-constant"), "warning");
    EXPECT_TRUE(notesMention(faulty, "faulty_insomniac", "sleep-when-constant",
                             "never asked to sleep in 4 blocks although every input is "
                             "constant"));
    // The same module passes another check, so the warning stays with the check that earned it.
    EXPECT_EQ(outcomeOf(faulty, "faulty_insomniac", "process-separate-buffers"), "success");
    // faulty_crash dies while processing: each such check reports the crash, the others run.
    EXPECT_EQ(outcomeOf(faulty, "faulty_crash", "process-separate-buffers"), "crashed");
    // Named by pxhost's handler, or (where a sanitizer catches the signal first) ended
    // before reporting.
    EXPECT_TRUE(
        notesMention(faulty, "faulty_crash", "process-separate-buffers",
                     "the module crashed in process: segmentation fault") ||
        notesMention(faulty, "faulty_crash", "process-separate-buffers", "the check's process "));
    // A crash in one check leaves the module's other results standing.
    EXPECT_EQ(outcomeOf(faulty, "faulty_crash", "pins-well-formed"), "success");
}

// -q leaves what needs attention and the summary; -v adds each check's time.
TEST(PxhostValidate, QuietAndVerboseReports) {
    ScratchFolder folder;
    const auto passing = runPxhost({"-q", "validate", "--quick", pluginPath("matrixdec")}, folder);
    EXPECT_EQ(passing.status, 0);
    // regex_match must cover the whole output, so with -q a passing run prints these three lines
    // and nothing else. The seed is left as digits because this run is given none.
    EXPECT_TRUE(std::regex_match(passing.out,
                                 std::regex("summary: 1 plug-in, 1 module, [0-9]+ checks: [^\n]*\n"
                                            "seed [0-9]+ \\(replay with --seed [0-9]+\\)\n"
                                            "PASSED\n")))
        << passing.out;
    const auto failing = runPxhost({"-q", "validate", "--quick", "--seed", pxtest::kValidateSeed,
                                    pxtest::fixturePlugin("faulty")},
                                   folder);
    EXPECT_EQ(failing.status, 1);
    // Looks for an indented line that starts with either outcome word. The space after the word
    // keeps it from matching a longer one.
    EXPECT_FALSE(std::regex_search(failing.out, std::regex("\n +(success|skipped) ")))
        << failing.out;
    for (const char* line : {"faulty.so: ", "  faulty_overrun (module 0)\n    failed   process-",
                             "    warning  sleep-when-constant\n", "    crashed  process-"}) {
        // The strings fix the layout as well as the words: modules are indented by two spaces,
        // checks by four, and the outcome is padded to nine columns, as in "failed" plus three
        // spaces. The second string spans two lines, so a process check must be the first one
        // listed under faulty_overrun.
        EXPECT_NE(failing.out.find(line), std::string::npos) << line << "\n" << failing.out;
    }
    // With --only the run is narrowed to one check, whose line must end in a time with two
    // decimals, such as (0.03 s).
    const auto timed = runPxhost(
        {"-v", "validate", "--quick", "--only", "audio-record", pluginPath("matrixdec")}, folder);
    EXPECT_TRUE(std::regex_search(
        timed.out, std::regex("\n    success  audio-record \\([0-9]+\\.[0-9]{2} s\\)\n")))
        << timed.out;
}

// The two runs differ in --strict alone. The skipped checks include those faulty_overrun and
// faulty_crash do not survive, so what remains passes normally and any change of verdict comes
// from the warning.
TEST(PxhostValidate, StrictTurnsTheSleepWarningIntoAFailure) {
    ScratchFolder folder;
    std::vector<std::string> args{"--seed", pxtest::kValidateSeed};
    for (const char* check :
         {"process-separate-buffers", "process-in-place", "reads-inside-stretch", "output-states",
          "finite-output", "many-instances", "unknown-requests", "wake-on-state-change",
          "events-on-time", "realtime-allocation", "realtime-locks", "realtime-io"}) {
        // Each check adds two arguments, the option and its value, so the twelve checks add 24.
        args.insert(args.end(), {"--skip", check});
    }
    args.push_back(pxtest::fixturePlugin("faulty"));
    const auto normal = pxtest::runValidate(args, folder);
    // Inserted only after the normal run has used the list; moving this up would make both runs
    // strict.
    args.insert(args.begin(), "--strict");
    const auto strict = pxtest::runValidate(args, folder);
    EXPECT_EQ(normal.status, 0) << normal.report;
    EXPECT_EQ(normal.doc["summary"]["passed"], true);
    EXPECT_EQ(strict.status, 1) << strict.report;
    EXPECT_EQ(strict.doc["summary"]["passed"], false);
    EXPECT_NE(strict.report.find("FAILED (with --strict every warning fails)"), std::string::npos);
    // Taken from the strict run, to show that --strict leaves a skipped check as skipped.
    const Json skipped =
        checkOf(pluginOf(strict.doc, "faulty.so"), "faulty_overrun", "events-on-time");
    EXPECT_EQ(skipped["outcome"], "skipped");
    EXPECT_EQ(skipped["notes"], Json::array({"skipped on request (--skip)"}));
}

TEST(PxhostValidate, SeedReplaysExactly) {
    ScratchFolder folder;
    const auto first =
        validateJson({pxtest::fixturePlugin("faulty"), pluginPath("utilkit")}, folder);
    const auto again =
        validateJson({pxtest::fixturePlugin("faulty"), pluginPath("utilkit")}, folder);
    // Compares the whole document, so a value that changes from run to run, such as a duration,
    // would break this if it were added to the JSON.
    EXPECT_EQ(first.doc, again.doc);
    // The printed report replays too. It is compared on standard output, without --json:
    // standard error also carries what a crashed check's process wrote (a sanitizer's
    // report, with its process id).
    const std::vector<std::string> printed{"validate",
                                           "--quick",
                                           "--seed",
                                           pxtest::kValidateSeed,
                                           pxtest::fixturePlugin("faulty"),
                                           pluginPath("utilkit")};
    EXPECT_EQ(runPxhost(printed, folder).out, runPxhost(printed, folder).out);
    // Neither call above names a seed or a level, so these two values show what validateJson
    // itself asks for.
    EXPECT_EQ(first.doc["seed"], 20240601);
    EXPECT_EQ(first.doc["level"], "quick");
    // Without --seed the report must still name the seed it used, or a failing run could not be
    // repeated.
    const auto unseeded = runPxhost({"validate", "--quick", pluginPath("matrixdec")}, folder);
    EXPECT_NE(unseeded.out.find("(replay with --seed "), std::string::npos);
}

TEST(PxhostValidate, InProcessModeGivesTheSameResults) {
    ScratchFolder folder;
    const auto forked = validateJson({pluginPath("utilkit")}, folder);
    const auto in_process = validateJson({"--in-process", pluginPath("utilkit")}, folder);
    EXPECT_EQ(in_process.status, 0);
    EXPECT_EQ(forked.doc["isolation"], "child process");
    EXPECT_EQ(in_process.doc["isolation"], "in process");
    // Only the plug-ins' results are compared, since the documents differ at least in "isolation".
    EXPECT_EQ(forked.doc["plugins"], in_process.doc["plugins"]);
}

TEST(PxhostValidate, NothingValidatedIsAFailure) {
    ScratchFolder folder;
    // An empty file that exists, beside missing.so, which is never written: one is found and
    // refused, the other not found, and each has its own reason.
    folder.write("empty.so", "");
    const auto ran = validateJson({"missing.so", "empty.so"}, folder);
    EXPECT_EQ(ran.status, 1);
    const Json& plugins = ran.doc["plugins"];
    // ASSERT stops the test here, because the lines below index both entries.
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0]["status"], "not loaded");
    EXPECT_EQ(plugins[0]["reason"],
              "missing.so: no such plug-in file here or in the folders of PX_PLUGIN_PATH");
    EXPECT_EQ(plugins[1]["status"], "not loaded");
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the reason open.
    EXPECT_EQ(plugins[1]["reason"].get<std::string>().rfind("empty.so is not a plug-in", 0), 0u);
    // No check ran, so none failed; the verdict must still be false, not a pass by default.
    EXPECT_EQ(ran.doc["summary"]["checks"], 0);
    EXPECT_EQ(ran.doc["summary"]["passed"], false);
    EXPECT_NE(ran.report.find("FAILED: nothing was validated"), std::string::npos);
}

TEST(PxhostValidate, ListsItsChecks) {
    ScratchFolder folder;
    const auto ran = runPxhost({"validate", "--list-checks"}, folder);
    EXPECT_EQ(ran.status, 0);
    for (const char* check :
         {"registry-dense", "pins-patch-store-rule", "process-in-place", "sleep-when-constant",
          "events-on-time", "realtime-allocation", "gui-random-values"}) {
        // A sample of names, not the full list, so adding a check to pxhost does not break this
        // test but renaming one of these does.
        EXPECT_NE(ran.out.find(check), std::string::npos) << check;
    }
}

}  // namespace
