// pxhost validate's real-time checks: a module that allocates, locks or prints while it
// processes fails the one check of its fault, named with the call, its count and the
// function that first made it, alike in the text, JSON and JUnit reports; the shipped
// plug-ins and the example pass them all.
// (The Windows files are checked the same way by scripts/check-realtime-windows.sh.)
#include <gtest/gtest.h>

#include "validate/markup.h"
#include "validate_results.h"

namespace {

using pxtest::checkOf;
using pxtest::outcomeOf;
using pxtest::pluginOf;
using pxtest::pluginPath;
using pxtest::ScratchFolder;
using pxtest::validateJson;

// A sanitizer's runtime owns the allocator and reports each allocation as malloc, from
// inside itself: no caller of the module's is known.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr const char* kAllocationCall = "calls malloc ";
constexpr const char* kAllocationCaller = nullptr;
#else
constexpr const char* kAllocationCall = "calls operator new[] ";
constexpr const char* kAllocationCaller = "; operator new[] first from ";
#endif

const std::vector<std::string> kRealtimeChecks{"realtime-allocation", "realtime-locks",
                                               "realtime-io"};

std::vector<std::string> onlyRealtime(const std::vector<std::string>& files) {
    std::vector<std::string> args;
    for (const std::string& check : kRealtimeChecks) {
        args.insert(args.end(), {"--only", check});
    }
    args.insert(args.end(), files.begin(), files.end());
    return args;
}

TEST(PxhostValidateRealtime, EachFaultFailsItsCheckNamingTheCall) {
    ScratchFolder folder;
    std::vector<std::string> args = onlyRealtime({pxtest::fixturePlugin("realtime_faults")});
    args.insert(args.begin(), {"--junit", "report.xml"});
    const auto validated = validateJson(args, folder);
    const auto plugin = pluginOf(validated.doc, "realtime_faults.so");
    ASSERT_FALSE(plugin.is_null()) << validated.report;
    if (outcomeOf(plugin, "rt_allocates", "realtime-allocation") == "skipped") {
        GTEST_SKIP() << "a sanitizer build: " << validated.report;
    }
    EXPECT_EQ(validated.status, 1);
    const std::string junit = pxtest::readFile(folder / "report.xml");
    const struct {
        const char* module;
        const char* check;  // the one that fails; the others succeed
        const char* reason;
    } cases[] = {
        {"rt_allocates", "realtime-allocation", kAllocationCall},
        // Clean in processing; allocates answering MOD_RESUME between blocks.
        {"rt_allocates_on_resume", "realtime-allocation", kAllocationCall},
        {"rt_locks", "realtime-locks", "calls pthread_mutex_lock "},
        {"rt_sleeps", "realtime-locks", "calls usleep "},
        // GCC writes a constant line with fputs as fwrite.
        {"rt_prints", "realtime-io", "calls fwrite 1 time while processing"},
    };
    for (const auto& c : cases) {
        for (const std::string& check : kRealtimeChecks) {
            EXPECT_EQ(outcomeOf(plugin, c.module, check), check == c.check ? "failed" : "success")
                << c.module << " " << check;
        }
        const std::string reason = checkOf(plugin, c.module, c.check)["notes"][0];
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_NE(validated.report.find(reason), std::string::npos) << "text: " << reason;
        // The callers' names hold '<' and '&', which XML escapes.
        EXPECT_NE(junit.find(pxcli::validate::xmlText(reason, false)), std::string::npos)
            << "JUnit: " << reason;
    }
    // The finding names the function that allocated, from the library's symbol table.
    if (kAllocationCaller != nullptr) {
        const struct {
            const char* module;
            const char* caller;
        } allocating[] = {{"rt_allocates", "Allocates"}, {"rt_allocates_on_resume", "Resume"}};
        for (const auto& a : allocating) {
            const std::string reason = checkOf(plugin, a.module, "realtime-allocation")["notes"][0];
            const size_t from = reason.find(kAllocationCaller);
            ASSERT_NE(from, std::string::npos) << reason;
            const std::string caller = reason.substr(from);
            EXPECT_NE(caller.find(a.caller), std::string::npos) << caller;
            EXPECT_NE(caller.find(" in realtime_faults.so"), std::string::npos) << caller;
        }
    }
}

// A formatted print is caught under the name the module imports: built with
// _FORTIFY_SOURCE, as many distributions build by default, that is the C library's
// checking variant.
TEST(PxhostValidateRealtime, AFormattedPrintIsCaughtInAFortifiedBuildToo) {
    const struct {
        const char* fixture;
        const char* reason;
    } builds[] = {
        {"realtime_faults", "calls fprintf 1 time while processing"},
        {"realtime_faults_fortified", "calls __fprintf_chk 1 time while processing"},
    };
    for (const auto& build : builds) {
        SCOPED_TRACE(build.fixture);
        ScratchFolder folder;
        const auto validated =
            validateJson({"--only", "realtime-io", "--module", "rt_prints_formatted",
                          pxtest::fixturePlugin(build.fixture)},
                         folder);
        const auto plugin = pluginOf(validated.doc, std::string(build.fixture) + ".so");
        ASSERT_FALSE(plugin.is_null()) << validated.report;
        if (outcomeOf(plugin, "rt_prints_formatted", "realtime-io") == "skipped") {
            GTEST_SKIP() << "a sanitizer build: " << validated.report;
        }
        EXPECT_EQ(outcomeOf(plugin, "rt_prints_formatted", "realtime-io"), "failed");
        EXPECT_TRUE(
            pxtest::notesMention(plugin, "rt_prints_formatted", "realtime-io", build.reason))
            << validated.report;
    }
}

// The audio side calls back only from within the host's call into it, on that thread.
TEST(PxhostValidateRealtime, ACallbackFromAnotherThreadIsAFinding) {
    ScratchFolder folder;
    const auto validated =
        validateJson({"--only", "process-separate-buffers", "--module", "rt_other_thread",
                      pxtest::fixturePlugin("realtime_faults")},
                     folder);
    const auto plugin = pluginOf(validated.doc, "realtime_faults.so");
    EXPECT_EQ(outcomeOf(plugin, "rt_other_thread", "process-separate-buffers"), "failed");
    EXPECT_TRUE(pxtest::notesMention(plugin, "rt_other_thread", "process-separate-buffers",
                                     "host callback 3 made outside the host's call into the "
                                     "module or on another thread than it"))
        << validated.report;
}

TEST(PxhostValidateRealtime, TheShippedPluginsAndTheExamplePass) {
    ScratchFolder folder;
    const auto validated =
        validateJson(onlyRealtime({pluginPath("matrixdec"), pluginPath("matrixenc"),
                                   pluginPath("utilkit"), pluginPath("example")}),
                     folder);
    EXPECT_EQ(validated.status, 0) << validated.report;
    EXPECT_EQ(validated.report.find("failed   realtime"), std::string::npos) << validated.report;
}

}  // namespace
