// pxhost validate: passes the project's plug-ins and fails the faulty fixture with clear
// findings; seeds replay; a run that validates nothing fails.
#include <gtest/gtest.h>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

constexpr const char* kSeed = "20240601";

pxtest::Ran validate(std::vector<std::string> args, const ScratchFolder& folder) {
    args.insert(args.begin(), {"validate", "--quick", "--seed", kSeed});
    return runPxhost(args, folder);
}

// The line of one check's result in a validate report, e.g. "failed   process-in-place".
bool reports(const std::string& out, const std::string& outcome, const std::string& check) {
    std::string line = outcome;
    line.resize(9, ' ');
    return out.find(line + check) != std::string::npos;
}

TEST(PxhostValidate, PassesTheProjectsPlugins) {
    ScratchFolder folder;
    const auto ran =
        validate({pluginPath("matrixdec"), pluginPath("matrixenc"), pluginPath("utilkit")}, folder);
    EXPECT_EQ(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("summary: 3 plug-ins, 12 modules,"), std::string::npos);
    EXPECT_NE(ran.out.find(" 0 failed, "), std::string::npos);
    EXPECT_NE(ran.out.find("seed 20240601 (replay with --seed 20240601)\nPASSED\n"),
              std::string::npos)
        << "the summary comes last";
    EXPECT_TRUE(reports(ran.out, "success", "process-in-place"));
    EXPECT_TRUE(reports(ran.out, "skipped", "gui-record")) << "matrixdec has no GUI side";
}

TEST(PxhostValidate, FailsTheFaultyFixtureWithClearFindings) {
    ScratchFolder folder;
    const auto ran = validate({pxtest::fixturePlugin("faulty")}, folder);
    EXPECT_EQ(ran.status, 1);
    const std::string& out = ran.out;
    // faulty_overrun writes one sample past each stretch.
    const size_t overrun = out.find("faulty_overrun (module 0)");
    const size_t insomniac = out.find("faulty_insomniac (module 1)");
    const size_t crash = out.find("faulty_crash (module 2)");
    ASSERT_NE(overrun, std::string::npos);
    ASSERT_NE(insomniac, std::string::npos);
    ASSERT_NE(crash, std::string::npos);
    const std::string overrun_part = out.substr(overrun, insomniac - overrun);
    EXPECT_TRUE(reports(overrun_part, "failed", "process-separate-buffers")) << overrun_part;
    EXPECT_TRUE(reports(overrun_part, "failed", "process-in-place"));
    EXPECT_NE(overrun_part.find("pin 1 \"Out\": sample "), std::string::npos);
    EXPECT_NE(overrun_part.find("written outside the stretch ["), std::string::npos);
    // faulty_insomniac never sleeps: a warning, which alone does not fail a run.
    const std::string insomniac_part = out.substr(insomniac, crash - insomniac);
    EXPECT_TRUE(reports(insomniac_part, "warning", "sleep-when-constant")) << insomniac_part;
    EXPECT_NE(insomniac_part.find("never asked to sleep in 4 blocks although every input is "
                                  "constant"),
              std::string::npos);
    EXPECT_TRUE(reports(insomniac_part, "success", "process-separate-buffers"));
    // faulty_crash dies while processing: each such check reports the crash, the others run.
    const std::string crash_part = out.substr(crash);
    EXPECT_TRUE(reports(crash_part, "crashed", "process-separate-buffers")) << crash_part;
    // Died of the signal, or (under a sanitizer, which catches it) ended before reporting.
    EXPECT_NE(crash_part.find("the check's process "), std::string::npos);
    EXPECT_TRUE(reports(crash_part, "success", "pins-well-formed"));
    EXPECT_NE(out.find("\nFAILED\n"), std::string::npos);
}

TEST(PxhostValidate, StrictTurnsTheSleepWarningIntoAFailure) {
    ScratchFolder folder;
    std::vector<std::string> args{"validate", "--seed", kSeed};
    for (const char* check :
         {"process-separate-buffers", "process-in-place", "finite-output", "many-instances",
          "unknown-requests", "wake-on-state-change", "events-on-time"}) {
        args.insert(args.end(), {"--skip", check});
    }
    args.push_back(pxtest::fixturePlugin("faulty"));
    const auto normal = runPxhost(args, folder);
    args.insert(args.begin() + 1, "--strict");
    const auto strict = runPxhost(args, folder);
    EXPECT_EQ(normal.status, 0) << normal.out;
    EXPECT_EQ(strict.status, 1) << strict.out;
    EXPECT_NE(strict.out.find("FAILED (with --strict every warning fails)"), std::string::npos);
    EXPECT_NE(strict.out.find("skipped on request (--skip)"), std::string::npos);
}

TEST(PxhostValidate, SeedReplaysExactly) {
    ScratchFolder folder;
    const auto first = validate({pxtest::fixturePlugin("faulty"), pluginPath("utilkit")}, folder);
    const auto again = validate({pxtest::fixturePlugin("faulty"), pluginPath("utilkit")}, folder);
    EXPECT_EQ(first.out, again.out);
    EXPECT_NE(first.out.find("pxhost validate: seed 20240601, quick level"), std::string::npos);
    const auto unseeded = runPxhost({"validate", "--quick", pluginPath("matrixdec")}, folder);
    EXPECT_NE(unseeded.out.find("(replay with --seed "), std::string::npos);
}

TEST(PxhostValidate, InProcessModeGivesTheSameResults) {
    ScratchFolder folder;
    const auto forked = validate({pluginPath("utilkit")}, folder);
    const auto in_process = validate({"--in-process", pluginPath("utilkit")}, folder);
    EXPECT_EQ(in_process.status, 0);
    const auto body = [](const std::string& out) { return out.substr(out.find('\n')); };
    EXPECT_EQ(body(forked.out), body(in_process.out));
}

TEST(PxhostValidate, NothingValidatedIsAFailure) {
    ScratchFolder folder;
    folder.write("empty.so", "");
    const auto ran = validate({"missing.so", "empty.so"}, folder);
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.out.find("missing.so: FAILED, missing.so: no such plug-in file"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("empty.so: FAILED, empty.so is not a plug-in"), std::string::npos);
    EXPECT_NE(ran.out.find("FAILED: nothing was validated"), std::string::npos);
}

TEST(PxhostValidate, ListsItsChecks) {
    ScratchFolder folder;
    const auto ran = runPxhost({"validate", "--list-checks"}, folder);
    EXPECT_EQ(ran.status, 0);
    for (const char* check : {"registry-dense", "pins-patch-store-rule", "process-in-place",
                              "sleep-when-constant", "events-on-time", "gui-random-values"}) {
        EXPECT_NE(ran.out.find(check), std::string::npos) << check;
    }
}

}  // namespace
