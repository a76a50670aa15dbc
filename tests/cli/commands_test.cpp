// pxhost's command line: usage, list, pins, plot and the errors every command shares.
#include <gtest/gtest.h>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

TEST(PxhostCommandLine, NoArgumentsPrintsUsage) {
    ScratchFolder folder;
    const auto ran = runPxhost({}, folder);
    EXPECT_EQ(ran.status, 0);
    EXPECT_NE(ran.out.find("usage: pxhost COMMAND"), std::string::npos);
    for (const char* command : {"list", "pins", "render", "run", "validate", "plot", "tone"}) {
        EXPECT_NE(ran.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
}

TEST(PxhostCommandLine, UsageErrorsExitWithTwo) {
    ScratchFolder folder;
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"list"}, "usage: pxhost list PLUGIN..."},
        {{"pins", "x.so"}, "usage: pxhost pins PLUGIN MODULE"},
        {{"pins", "x.so", "0", "--colour"}, "unknown option --colour"},
        {{"render", "a", "b", "c", "d", "--block"}, "option --block needs a value"},
        {{"render", "a", "b", "c", "d", "--block", "0"}, "--block wants a whole number from 1"},
        {{"run", "a", "b"}, "usage: pxhost run"},
        {{"validate"}, "usage: pxhost validate"},
        {{"validate", "--skip", "no-such-check", "x.so"}, "--skip names no check"},
        {{"plot", "a", "b", "c.jpg"}, "must be a .svg or .png file"},
    };
    for (const auto& c : cases) {
        const auto ran = runPxhost(c.args, folder);
        EXPECT_EQ(ran.status, 2) << c.message;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        EXPECT_TRUE(ran.out.empty()) << ran.out;
    }
}

TEST(PxhostCommandLine, ListShowsEachRegistry) {
    ScratchFolder folder;
    const auto ran = runPxhost(
        {"list", pluginPath("matrixdec"), pluginPath("matrixenc"), pluginPath("utilkit")}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("matrixdec.so: 1 module\n"), std::string::npos);
    EXPECT_NE(ran.out.find("utilkit.so: " + std::to_string(pxtest::moduleCount("utilkit")) +
                           " modules\n"),
              std::string::npos);
    // The about text is escaped onto one line.
    EXPECT_NE(ran.out.find("\"by qen\\n\\ninputs mid/side, outputs stereo\\n\\nAssembler "
                           "version\\n\\nv 1.0\""),
              std::string::npos);
    // Index, name, id, flags, flags2, sdk version and about of the row that differs.
    EXPECT_NE(ran.out.find("3      zk_PeakHold        zkPeakHold         512    256     2230  "
                           "\"zk_PeakHold\""),
              std::string::npos)
        << ran.out;
}

TEST(PxhostCommandLine, PinsDescribesEveryPin) {
    ScratchFolder folder;
    const auto tick = runPxhost({"pins", pluginPath("utilkit"), "zk_Tick"}, folder);
    ASSERT_EQ(tick.status, 0) << tick.err;
    EXPECT_NE(tick.out.find("zk_Tick (module 2 of"), std::string::npos);
    EXPECT_NE(tick.out.find("5 pins, 0 on the audio side"), std::string::npos);
    EXPECT_NE(tick.out.find("3      GUI only   MODE  in         enum   IO_UI_COMMUNICATION  -"
                            "        \"OFF=0,ON=1\"  no"),
              std::string::npos)
        << tick.out;
    // By index and as Markdown: audio pin numbers, defaults, bound members.
    const auto shaping = runPxhost({"pins", pluginPath("utilkit"), "1", "--markdown"}, folder);
    ASSERT_EQ(shaping.status, 0) << shaping.err;
    EXPECT_EQ(shaping.out.rfind("| INDEX | AUDIO PIN | NAME |", 0), 0u);
    EXPECT_NE(shaping.out.find("| 2 | 2 | X1 | in | float | - | \"-60\" | - | yes |"),
              std::string::npos);
    const auto bools = runPxhost({"pins", pluginPath("utilkit"), "zk_11Bools"}, folder);
    EXPECT_NE(bools.out.find("IO_HOST_FLAG_4 IO_UI_COMMUNICATION"), std::string::npos);
}

TEST(PxhostCommandLine, ErrorsNameWhatIsWrong) {
    ScratchFolder folder;
    const std::string not_plugin = folder.write("notes.txt", "not a library");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"list", "missing.so"}, "missing.so: no such plug-in file"},
        {{"list", not_plugin}, "is not a plug-in"},
        {{"pins", pluginPath("utilkit"), "zk_Tack"},
         "has no module \"zk_Tack\"; its modules are: 0 zk_11Bools, 1 zk_4Shaping, 2 zk_Tick"},
        {{"pins", pluginPath("matrixdec"), "1"},
         "has no module \"1\"; its modules are: 0 ZK_Mid/SideToStereo-A"},
    };
    for (const auto& c : cases) {
        const auto ran = runPxhost(c.args, folder);
        EXPECT_EQ(ran.status, 1) << c.message;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        EXPECT_TRUE(ran.out.empty()) << "a failing command prints no partial result: " << ran.out;
    }
}

TEST(PxhostCommandLine, ModuleIsNamedByNameIdOrIndex) {
    ScratchFolder folder;
    for (const char* name : {"zk_PeakHold", "zkPeakHold", "3"}) {
        const auto ran = runPxhost({"pins", pluginPath("utilkit"), name}, folder);
        EXPECT_EQ(ran.status, 0) << name << ": " << ran.err;
        EXPECT_EQ(ran.out.rfind("zk_PeakHold (module 3 of", 0), 0u) << name;
    }
}

TEST(PxhostCommandLine, PlotDrawsTheTransferCurve) {
    ScratchFolder folder;
    const auto ran =
        runPxhost({"plot", pluginPath("utilkit"), "zk_4Shaping", "curve.svg", "--from", "-7",
                   "--to", "1", "--scale", "10", "--add-input", "--points", "81"},
                  folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::string svg = pxtest::readFile(folder / "curve.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("input + output"), std::string::npos);
    EXPECT_EQ(folder.files(), std::vector<std::string>{"curve.svg"});
}

TEST(PxhostCommandLine, PlotWantsOneInputAndOneOutput) {
    ScratchFolder folder;
    const auto ran = runPxhost({"plot", pluginPath("matrixdec"), "0", "m.svg"}, folder);
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("has 2 audio inputs and 2 audio outputs; plot draws modules with one "
                           "of each"),
              std::string::npos)
        << ran.err;
    EXPECT_TRUE(folder.files().empty());
}

}  // namespace
