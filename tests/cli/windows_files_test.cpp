// The Windows files from the 64-bit pxhost, which has no loader for them: it hands the
// command to the 32-bit pxhost of its build (32-bit Linux files too; with files of both
// kinds, each kind to its own pxhost), and finds them by bare name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runShell;
using pxtest::ScratchFolder;

namespace fs = std::filesystem;

TEST(PxhostWindowsFiles, BareNamesFindDllAndPxmFiles) {
    ScratchFolder folder;
    fs::create_directory(folder.path() / "plugins");
    fs::copy_file(pluginPath("utilkit"), folder / "plugins/utilkit.pxm");
    fs::copy_file(pluginPath("matrixdec"), folder / "plugins/matrixdec.dll");
    for (const char* command : {"pins utilkit zk_Tick", "pins matrixdec 0"}) {
        const auto ran =
            runShell(std::string("PX_PLUGIN_PATH=plugins \"$PXHOST\" ") + command, folder);
        EXPECT_EQ(ran.status, 0) << command << ": " << ran.err;
    }
}

// A copy of pxhost in build/native/bin of `folder`, `host32` (its text; none when null) at
// build/linux32/bin/pxhost, and a Windows file, win.dll.
void buildWithWindowsFile(const ScratchFolder& folder, const char* host32) {
    fs::create_directories(folder.path() / "build/native/bin");
    fs::copy_file(PXHOST_PATH, folder / "build/native/bin/pxhost");
    if (host32 != nullptr) {
        fs::create_directories(folder.path() / "build/linux32/bin");
        folder.write("build/linux32/bin/pxhost", host32);
        fs::permissions(folder / "build/linux32/bin/pxhost", fs::perms::owner_all);
    }
    folder.write("win.dll", std::string("MZ") + std::string(62, '\0'));
}

// pxhost run on a Windows file, with what the case puts at build/linux32/bin/pxhost.
TEST(PxhostWindowsFiles, TheCommandGoesToThe32BitPxhostOfTheBuild) {
    const struct {
        const char* name;
        const char* host32;  // the file's text, or null for none
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"handed over", "#!/bin/sh\necho \"32-bit: $*\"\nexit 3\n", 3,
         "32-bit: -q list win.dll --timeout 5\n", ""},
        {"no 32-bit pxhost", nullptr, 1, "",
         "pxhost: win.dll is a Windows file, which only the 32-bit pxhost loads, and there is "
         "none beside this one (build it: cmake --preset linux32 && cmake --build --preset "
         "linux32)\n"},
        {"no emulator", "not a program the kernel runs", 1, "",
         "pxhost: win.dll is a Windows file, which only the 32-bit pxhost loads, and it needs "
         "qemu-i386 to run here (No such file or directory; Debian's package qemu-user has "
         "it)\n"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        buildWithWindowsFile(folder, c.host32);
        const auto ran = runShell(
            "PATH=/nonexistent build/native/bin/pxhost -q list win.dll --timeout 5", folder);
        EXPECT_EQ(ran.status, c.status) << c.name << ": " << ran.err;
        EXPECT_EQ(ran.out, c.out) << c.name;
        EXPECT_EQ(ran.err, c.err) << c.name;
    }
}

// What the 32-bit pxhost is built without is refused here in one line, not handed over
// to be called an unknown command or option.
TEST(PxhostWindowsFiles, LivePlayAndThePanelAreRefusedBeforeTheHandOver) {
    const struct {
        const char* command;
        const char* why;
    } cases[] = {
        {"play win.dll 0", "plays nothing live (it is built without JACK)"},
        {"-q play win.dll 0 --seconds 1", "plays nothing live"},
        {"run win.dll 0 --panel", "has no --panel"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        buildWithWindowsFile(folder, "#!/bin/sh\necho \"32-bit: $*\"\n");
        const auto ran =
            runShell(std::string("PATH=/nonexistent build/native/bin/pxhost ") + c.command, folder);
        EXPECT_EQ(ran.status, 1) << c.command << ": " << ran.err;
        EXPECT_EQ(ran.out, "") << c.command;
        EXPECT_NE(ran.err.find("win.dll is a Windows file, which only the 32-bit pxhost loads, "
                               "and it " +
                               std::string(c.why)),
                  std::string::npos)
            << c.command << ": " << ran.err;
        EXPECT_EQ(ran.err.find("unknown command"), std::string::npos) << c.command;
        EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    }
}

// A fake 32-bit pxhost that echoes its arguments: which words reach which pxhost.
TEST(PxhostWindowsFiles, EachKindOfFileGoesToItsOwnPxhost) {
    const std::string elf32 = std::string(
                                  "\x7f"
                                  "ELF\x01\x01\x01") +
                              std::string(57, '\0');
    const struct {
        const char* name;
        const char* command;
        int status;
        const char* out_starts;  // this pxhost's own output, if any
        const char* out_ends;    // the 32-bit one's
    } cases[] = {
        {"a 32-bit Linux file", "list old.so", 3, "", "32-bit: -q list old.so\n"},
        {"both kinds", "list own.so win.dll", 3, "own.so: 1 module\n", "32-bit: -q list win.dll\n"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        fs::create_directories(folder.path() / "build/native/bin");
        fs::create_directories(folder.path() / "build/linux32/bin");
        fs::copy_file(PXHOST_PATH, folder / "build/native/bin/pxhost");
        folder.write("build/linux32/bin/pxhost", "#!/bin/sh\necho \"32-bit: $*\"\nexit 3\n");
        fs::permissions(folder / "build/linux32/bin/pxhost", fs::perms::owner_all);
        folder.write("win.dll", std::string("MZ") + std::string(62, '\0'));
        folder.write("old.so", elf32);
        fs::copy_file(pluginPath("matrixdec"), folder / "own.so");
        const auto ran = runShell(std::string("build/native/bin/pxhost -q ") + c.command, folder);
        EXPECT_EQ(ran.status, c.status) << c.name << ": " << ran.err;
        EXPECT_EQ(ran.out.rfind(c.out_starts, 0), 0u) << c.name << ": " << ran.out;
        EXPECT_TRUE(ran.out.ends_with(c.out_ends)) << c.name << ": " << ran.out;
    }
}

// validate over files of both kinds: the two runs' JSON and JUnit documents become one,
// their plug-ins and suites side by side, their counts added, passed only if both passed,
// and the status the worse of the two. The 32-bit run is a stand-in that reports one
// failure and one interrupted plug-in.
TEST(PxhostWindowsFiles, ValidateOverBothKindsGivesOneReportOfBothRuns) {
    ScratchFolder folder;
    buildWithWindowsFile(folder, R"(#!/bin/sh
while [ $# -gt 0 ]; do [ "$1" = --junit ] && junit=$2; shift; done
cat > "$junit" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="pxhost validate" tests="3" failures="1" errors="0" skipped="0" time="0.5">
  <testsuite name="win.dll" tests="3" failures="1" errors="0" skipped="0" time="0.5">
  </testsuite>
</testsuites>
XML
echo '{"seed": 1, "level": "quick", "plugins": [{"path": "win.dll"}], "unmatched_modules": [],
 "summary": {"plugins": 1, "modules": 1, "checks": 3, "success": 2, "failed": 1,
 "skipped": 0, "warning": 0, "crashed": 0, "not_validated": {"not loaded": 0,
 "crashed": 0, "timed out": 0, "interrupted": 1}, "passed": false}}'
exit 1
)");
    fs::copy_file(pluginPath("matrixdec"), folder / "own.so");
    const auto ran = runShell(
        "build/native/bin/pxhost validate --quick --json --junit r.xml own.so win.dll", folder);
    EXPECT_EQ(ran.status, 1) << ran.err;
    const auto merged = nlohmann::json::parse(ran.out, nullptr, false);
    ASSERT_FALSE(merged.is_discarded()) << ran.out;
    ASSERT_EQ(merged["plugins"].size(), 2u) << ran.out;
    EXPECT_EQ(merged["plugins"][1]["path"], "win.dll");
    const auto& summary = merged["summary"];
    EXPECT_EQ(summary["plugins"], 2);
    EXPECT_EQ(summary["modules"], 2);
    EXPECT_EQ(summary["failed"], 1);
    EXPECT_EQ(summary["not_validated"]["interrupted"], 1);
    EXPECT_EQ(summary["passed"], false);
    EXPECT_EQ(summary["checks"].get<int>(),
              summary["success"].get<int>() + summary["failed"].get<int>() +
                  summary["skipped"].get<int>() + summary["warning"].get<int>() +
                  summary["crashed"].get<int>());

    const std::string junit = pxtest::readFile(folder / "r.xml");
    // A suite's count of tests, and the whole document's.
    const auto tests = [&junit](const std::string& element) {
        const size_t at = junit.find(" tests=\"", junit.find(element));
        return at == std::string::npos ? -1 : std::stoi(junit.substr(at + 8));
    };
    EXPECT_EQ(tests("<testsuites "), tests("own.so\"") + 3) << junit;
    EXPECT_NE(junit.find("<testsuite name=\"win.dll\""), std::string::npos) << junit;
    EXPECT_NE(junit.find(" failures=\"1\""), std::string::npos) << junit;
    EXPECT_FALSE(fs::exists(folder / "r.xml.own"));
    EXPECT_FALSE(fs::exists(folder / "r.xml.foreign"));
}

// The merged report is written whole or not at all: a write the file size limit stops is
// an error naming the file, and neither the report nor the two runs' files are left.
TEST(PxhostWindowsFiles, AMergedReportThatCannotBeWrittenFails) {
    ScratchFolder folder;
    // The 32-bit run's report is small but, merged with the 64-bit one's (about 3 kB),
    // over the limit below.
    const std::string padding(2500, 'x');
    buildWithWindowsFile(folder, (R"(#!/bin/sh
while [ $# -gt 0 ]; do [ "$1" = --junit ] && junit=$2; shift; done
cat > "$junit" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="pxhost validate" tests="1" failures="0" errors="0" skipped="0" time="0.5">
  <testsuite name="win.dll" tests="1" failures="0" errors="0" skipped="0" time="0.5">
  <!-- )" + padding + R"( -->
  </testsuite>
</testsuites>
XML
exit 0
)")
                                     .c_str());
    fs::copy_file(pluginPath("matrixdec"), folder / "own.so");
    const auto ran = runShell(
        "prlimit --fsize=5000 build/native/bin/pxhost validate --quick --junit r.xml own.so "
        "win.dll",
        folder);
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_NE(ran.err.find("pxhost: cannot write r.xml: File too large"), std::string::npos)
        << ran.err;
    EXPECT_FALSE(fs::exists(folder / "r.xml"));
    EXPECT_FALSE(fs::exists(folder / "r.xml.own"));
    EXPECT_FALSE(fs::exists(folder / "r.xml.foreign"));
}

}  // namespace
