// pxhost validate and list survive plug-ins that break while being loaded, listed or
// checked: a truncated library, a registry that crashes and one that never answers each
// give a result for that file, and the files after them are still examined.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "validate_results.h"

namespace {

using pxtest::Json;
using pxtest::pluginOf;
using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

constexpr size_t kTruncatedSize = 5000;
constexpr const char* kTimeout = "1";
// Long enough for the runs below with a 1 s time-out, however slow the machine.
constexpr std::chrono::seconds kHangPatience{20};

// A plug-in cut short, as a copy interrupted mid-way leaves it.
std::string truncatedPlugin(const ScratchFolder& folder) {
    const std::string whole = pxtest::readFile(pluginPath("utilkit"));
    return folder.write("t.so", whole.substr(0, kTruncatedSize));
}

std::vector<std::string> brokenThenGood(const ScratchFolder& folder) {
    return {truncatedPlugin(folder), pxtest::fixturePlugin("registry_crash"),
            pxtest::fixturePlugin("registry_hang"), pluginPath("matrixdec")};
}

TEST(PxhostIsolation, ValidateReportsEachBrokenPluginAndValidatesTheRest) {
    ScratchFolder folder;
    std::vector<std::string> args{"--timeout", kTimeout};
    for (const std::string& path : brokenThenGood(folder)) {
        args.push_back(path);
    }
    const auto ran = pxtest::validateJson(args, folder);
    EXPECT_EQ(ran.status, 1) << ran.report;
    const struct {
        const char* file;
        const char* status;
        const char* reason;
    } cases[] = {
        {"t.so", "not loaded", ""},
        {"registry_crash.so", "crashed", "listing its modules: "},
        {"registry_hang.so", "timed out",
         "listing its modules: did not finish within 1 s; stopped"},
    };
    for (const auto& c : cases) {
        const Json plugin = pluginOf(ran.doc, c.file);
        EXPECT_EQ(plugin["status"], c.status) << c.file;
        EXPECT_EQ(plugin["reason"].get<std::string>().rfind(c.reason, 0), 0u) << plugin["reason"];
        EXPECT_TRUE(plugin["modules"].empty()) << c.file;
    }
    const Json matrixdec = pluginOf(ran.doc, "matrixdec.so");
    EXPECT_EQ(matrixdec["status"], "validated");
    EXPECT_EQ(pxtest::outcomeOf(matrixdec, "ZK_Mid/SideToStereo-A", "process-in-place"), "success");
    const Json& summary = ran.doc["summary"];
    EXPECT_EQ(summary["plugins"], 1);
    EXPECT_EQ(summary["failed"], 0);
    EXPECT_EQ(summary["not_validated"],
              Json({{"not loaded", 1}, {"crashed", 1}, {"timed out", 1}, {"interrupted", 0}}));
    EXPECT_EQ(summary["passed"], false);
}

TEST(PxhostIsolation, ListReportsEachBrokenPluginAndListsTheRest) {
    ScratchFolder folder;
    std::vector<std::string> args{"list", "--timeout", kTimeout};
    for (const std::string& path : brokenThenGood(folder)) {
        args.push_back(path);
    }
    args.push_back("missing.so");
    const auto ran = runPxhost(args, folder);
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.out.find("matrixdec.so: 1 module\n"), std::string::npos) << ran.out;
    for (const char* line :
         {"t.so: not loaded, ", "registry_crash.so: crashed, listing its modules: ",
          "registry_hang.so: timed out, listing its modules: did not finish "
          "within 1 s; stopped\n",
          "missing.so: not loaded, missing.so: no such plug-in file here or in the folders of "
          "PX_PLUGIN_PATH\n"}) {
        EXPECT_NE(ran.err.find(line), std::string::npos) << line << "\n" << ran.err;
    }
    // A good file after a bad one is still listed.
    const auto after = runPxhost({"list", "missing.so", pluginPath("utilkit")}, folder);
    EXPECT_EQ(after.status, 1);
    EXPECT_NE(after.out.find("utilkit.so: " + std::to_string(pxtest::moduleCount("utilkit")) +
                             " modules\n"),
              std::string::npos)
        << after.out;
    EXPECT_NE(after.err.find("missing.so: no such plug-in file"), std::string::npos);
}

// A check whose plug-in never answers is stopped at --timeout and fails; the other
// plug-ins' checks still run. The test bounds its own wait: should the time-out fail,
// it fails in seconds instead of hanging until ctest stops it.
TEST(PxhostIsolation, HangingCheckIsStoppedAndFails) {
    ScratchFolder folder;
    const auto ran =
        pxtest::validateJson({"--timeout", kTimeout, "--only", "audio-record",
                              pxtest::fixturePlugin("make_hang"), pluginPath("matrixdec")},
                             folder, kHangPatience);
    EXPECT_EQ(ran.status, 1);
    const Json stuck =
        pxtest::checkOf(pluginOf(ran.doc, "make_hang.so"), "entry_point_fault", "audio-record");
    EXPECT_EQ(stuck["outcome"], "failed");
    EXPECT_EQ(stuck["notes"], Json::array({"did not finish within 1 s; stopped"}));
    EXPECT_EQ(pxtest::outcomeOf(pluginOf(ran.doc, "matrixdec.so"), "ZK_Mid/SideToStereo-A",
                                "audio-record"),
              "success");
}

// After one check hangs, the rest of that plug-in is reported at once as not run,
// instead of each waiting out its own time-out.
TEST(PxhostIsolation, AHangCostsOneTimeOut) {
    ScratchFolder folder;
    const auto ran = pxtest::validateJson(
        {"--timeout", kTimeout, pxtest::fixturePlugin("make_hang"), pluginPath("matrixdec")},
        folder, kHangPatience);
    EXPECT_EQ(ran.status, 1);
    const Json hung = pluginOf(ran.doc, "make_hang.so");
    const Json first = hung["checks"][0];
    EXPECT_EQ(first["outcome"], "failed");
    EXPECT_EQ(first["reason"], "did not finish within 1 s; stopped");
    std::vector<Json> rest(hung["checks"].begin() + 1, hung["checks"].end());
    for (const Json& module : hung["modules"]) {
        rest.insert(rest.end(), module["checks"].begin(), module["checks"].end());
    }
    ASSERT_GT(rest.size(), 10u);
    for (const Json& check : rest) {
        EXPECT_EQ(check["outcome"], "skipped") << check;
        EXPECT_EQ(check["reason"], "the plug-in hung in " + first["name"].get<std::string>());
    }
    EXPECT_EQ(pxtest::outcomeOf(pluginOf(ran.doc, "matrixdec.so"), "ZK_Mid/SideToStereo-A",
                                "process-in-place"),
              "success");
}

// --budget bounds a whole run: a child is stopped when the budget ends, what is left is
// not run, and the run fails.
TEST(PxhostIsolation, TheBudgetBoundsTheWholeRun) {
    ScratchFolder folder;
    const auto ran = pxtest::validateJson(
        {"--budget", "1", pxtest::fixturePlugin("make_hang"), pluginPath("matrixdec")}, folder,
        kHangPatience);
    EXPECT_EQ(ran.status, 1);
    const Json hung = pluginOf(ran.doc, "make_hang.so");
    EXPECT_EQ(hung["checks"][0]["reason"], "did not finish within 1 s; stopped");
    EXPECT_EQ(hung["checks"][1]["reason"], "the run's budget of 1 s was spent");
    const Json later = pluginOf(ran.doc, "matrixdec.so");
    EXPECT_EQ(later["status"], "timed out");
    EXPECT_EQ(later["reason"], "not examined: the run's budget of 1 s was spent");
    EXPECT_NE(ran.report.find("the run's budget of 1 s was spent before every check ran\n"),
              std::string::npos)
        << ran.report;
}

// The seed line must be in the log even when the run is stopped from outside while a
// plug-in hangs, and written once only, however many children are started.
TEST(PxhostIsolation, SeedLineIsWrittenBeforeAnyChildRuns) {
    ScratchFolder folder;
    const std::string seed_line =
        "pxhost validate: seed 20240601, quick level, each check in a "
        "child process\n";
    const std::string out_path = folder / "out.txt";
    const pid_t child = fork();
    if (child == 0) {
        // A group of its own, so that the test can stop pxhost and its children together.
        setpgid(0, 0);
        if (!freopen(out_path.c_str(), "w", stdout)) {
            _exit(127);
        }
        execl(PXHOST_PATH, PXHOST_PATH, "validate", "--quick", "--seed", pxtest::kValidateSeed,
              pxtest::fixturePlugin("registry_hang").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(child, child);
    constexpr auto kPatience = std::chrono::seconds(20);
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (pxtest::readFile(out_path).find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(pxtest::readFile(out_path), seed_line);

    const auto ran = runPxhost(
        {"validate", "--quick", "--seed", pxtest::kValidateSeed, pluginPath("matrixdec")}, folder);
    EXPECT_EQ(ran.out.rfind(seed_line, 0), 0u);
    EXPECT_EQ(ran.out.find(seed_line, 1), std::string::npos) << "written once: " << ran.out;
}

}  // namespace
