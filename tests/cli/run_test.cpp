// pxhost run: timed scripts on the host's clock and the timeline they print.
#include <gtest/gtest.h>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

// Runs a script against a module of utilkit, the one plug-in it knows. Each call overwrites
// script.txt, so a test can call it repeatedly in one folder. The exit status is left to the
// caller, as some scripts are meant to fail.
pxtest::Ran runScript(const std::string& module, const std::string& script,
                      const ScratchFolder& folder) {
    folder.write("script.txt", script);
    return runPxhost({"run", pluginPath("utilkit"), module, "--script", "script.txt"}, folder);
}

TEST(PxhostRun, TickBlinksUntilSwitchedOff) {
    ScratchFolder folder;
    // MODE is set by index because two pins share that name. The blink flips at 100, 200 and 300
    // ms, and the switch-off at 350 ms finds it on, so both outputs return to 0. The last idle
    // then shows that nothing more happens.
    const auto ran = runScript("zk_Tick",
                               "# switched on by the list MODE, off by the float MODE\n"
                               "preset MS 100\n"
                               "init\n"
                               "set 3 ON\n"
                               "idle 350 every 10\n"
                               "set 4 0.5\n"
                               "idle 100\n",
                               folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The complete timeline is compared, so the order of events within one time matters as much as
    // the values. The last idle is printed with "every 10" although the script gives no interval:
    // that is the default.
    EXPECT_EQ(ran.out,
              "         0 ms  host   opened zk_Tick at 48000 Hz, blocks of 512, with its GUI side\n"
              "         0 ms  >      preset pin 2 \"MS\" = 100\n"
              "         0 ms  >      init\n"
              "         0 ms  >      set pin 3 \"MODE\" = ON\n"
              "         0 ms  gui    idle on\n"
              "         0 ms  gui    pin 4 \"MODE\" = 1\n"
              "         0 ms  >      idle 350 every 10\n"
              "         0 ms  audio  sleeps\n"
              "       100 ms  gui    pin 0 \"Bool\" = 1\n"
              "       100 ms  gui    pin 1 \"Bool\" = 1\n"
              "       200 ms  gui    pin 0 \"Bool\" = 0\n"
              "       200 ms  gui    pin 1 \"Bool\" = 0\n"
              "       300 ms  gui    pin 0 \"Bool\" = 1\n"
              "       300 ms  gui    pin 1 \"Bool\" = 1\n"
              "       350 ms  >      set pin 4 \"MODE\" = 0.5\n"
              "       350 ms  gui    pin 3 \"MODE\" = 0\n"
              "       350 ms  gui    pin 1 \"Bool\" = 0\n"
              "       350 ms  gui    pin 0 \"Bool\" = 0\n"
              "       350 ms  gui    idle off\n"
              "       350 ms  >      idle 100 every 10\n"
              "       450 ms  >      end\n");
}

TEST(PxhostRun, TickRaisesShortIntervalsAtStartUp) {
    ScratchFolder folder;
    // MS below 25 is raised at init; the enum accepts its value as well as its label.
    const auto ran = runScript("zk_Tick", "preset MS 5\ninit\nset 3 1\nidle 60 every 5\n", folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("         0 ms  gui    pin 2 \"MS\" = 25\n"), std::string::npos);
    EXPECT_NE(ran.out.find("        25 ms  gui    pin 0 \"Bool\" = 1\n"), std::string::npos);
    EXPECT_NE(ran.out.find("        50 ms  gui    pin 0 \"Bool\" = 0\n"), std::string::npos);
}

TEST(PxhostRun, GateStopCountsDownAndRestarts) {
    ScratchFolder folder;
    // The first idle stops at 1.5 s, short of the 2 s set, and the change of position then starts
    // the count afresh. The second idle is long enough to let it run out.
    const auto ran = runScript("zk_GStop",
                               "preset \"Stop (s)\" 2\n"
                               "init\n"
                               "idle 1500 every 500\n"
                               "set \"Animation Position\" 0.3\n"
                               "idle 2600 every 500\n",
                               folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    // Count is the whole seconds left: 0.5 s in, 1.5 s remain and show as 1; 1.5 s in, 0.5 s shows
    // as 0. After the restart at 1500 ms the 2 s are just reached at 3500 ms and exceeded at the
    // next step, 4000 ms, where the outputs become 1.
    EXPECT_EQ(
        ran.out,
        "         0 ms  host   opened zk_GStop at 48000 Hz, blocks of 512, with its GUI side\n"
        "         0 ms  >      preset pin 2 \"Stop (s)\" = 2\n"
        "         0 ms  >      init\n"
        "         0 ms  gui    pin 0 \"Animation Position\" = 0\n"
        "         0 ms  gui    pin 1 \"Bool\" = 0\n"
        "         0 ms  gui    idle on\n"
        "         0 ms  >      idle 1500 every 500\n"
        "         0 ms  audio  sleeps\n"
        "       500 ms  gui    pin 3 \"Count\" = 1\n"
        "      1000 ms  gui    pin 3 \"Count\" = 1\n"
        "      1500 ms  gui    pin 3 \"Count\" = 0\n"
        "      1500 ms  >      set pin 0 \"Animation Position\" = 0.3\n"
        "      1500 ms  gui    pin 0 \"Animation Position\" = 0\n"
        "      1500 ms  gui    pin 1 \"Bool\" = 0\n"
        "      1500 ms  >      idle 2600 every 500\n"
        "      2000 ms  gui    pin 3 \"Count\" = 1\n"
        "      2500 ms  gui    pin 3 \"Count\" = 1\n"
        "      3000 ms  gui    pin 3 \"Count\" = 0\n"
        "      3500 ms  gui    pin 3 \"Count\" = 0\n"
        "      4000 ms  gui    pin 3 \"Count\" = 0\n"
        "      4000 ms  gui    pin 0 \"Animation Position\" = 1\n"
        "      4000 ms  gui    pin 1 \"Bool\" = 1\n"
        "      4000 ms  gui    idle off\n"
        "      4100 ms  >      end\n");
}

// --threads: the audio side on a thread of its own prints the same timeline, run after run.
TEST(PxhostRun, TwoThreadsPrintTheTimelineOfOne) {
    ScratchFolder folder;
    // The final show puts the pins' end values into the comparison as well as the events on the
    // way there.
    folder.write("script.txt", "preset MS 30\ninit\nset 3 ON\nidle 300 every 7\nset 4 0.2\nshow\n");
    const std::vector<std::string> command{"run", pluginPath("utilkit"), "zk_Tick", "--script",
                                           "script.txt"};
    const auto one = runPxhost(command, folder);
    ASSERT_EQ(one.status, 0) << one.err;
    std::vector<std::string> threaded = command;
    threaded.push_back("--threads");
    // Repeated because an ordering mistake between threads need not show in a single run.
    for (int run = 0; run < 3; ++run) {
        const auto two = runPxhost(threaded, folder);
        ASSERT_EQ(two.status, 0) << two.err;
        EXPECT_EQ(two.out, one.out);
    }
}

TEST(PxhostRun, ChokeOutputChangesAtItsSampleTimes) {
    ScratchFolder folder;
    // Default periods, 5 s on and 1 s off, at 48000 Hz.
    const auto ran = runScript("zk_Choke3", "at 6500\n", folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("         0 ms  audio  pin 0 \"Float\" = 10 (one-off, sample 0)\n"),
              std::string::npos)
        << ran.out;
    // 5 s x 48000 = sample 240000, which lies inside a block of 512 (468.75 blocks in). The event
    // must carry its own sample time and not that of the block's start.
    EXPECT_NE(ran.out.find("      5000 ms  audio  pin 0 \"Float\" = 0 (one-off, sample 240000)\n"),
              std::string::npos);
    EXPECT_NE(ran.out.find("      6000 ms  audio  pin 0 \"Float\" = 10 (one-off, sample 288000)\n"),
              std::string::npos);
}

TEST(PxhostRun, AudioSideValuesAndShow) {
    ScratchFolder folder;
    // The last value is set on the same line as its time. The result is 2 x 3 + 1 = 7; adding
    // before multiplying would give 8. No init is needed, since these pins belong to the audio
    // side.
    const auto ran = runScript("zk_DSPFloatScaler",
                               "set INPUT 2\nset MULTIPLY 3\nat 10 set ADD 1\nshow\n", folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    // 10 ms at 48 samples a millisecond is sample 480.
    EXPECT_NE(ran.out.find("        10 ms  audio  pin 3 \"OUTPUT\" = 7 (one-off, sample 480)\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("        10 ms  show   pin 3 \"OUTPUT\" = 7\n"), std::string::npos);
}

TEST(PxhostRun, TextsKeepSpacesAndQuotes) {
    ScratchFolder folder;
    // After the C++ escapes the script reads "say \"hi\"": a backslash keeps a quote inside a
    // quoted word, and the timeline prints the text back in the same form. The quoted empty word
    // has to count as a value, not as a missing one.
    const auto ran = runScript(
        "zk_TextPass2", "init\nset \"DEF TEXT\" \"say \\\"hi\\\"\"\nset INPUT \"\"\n", folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("gui    pin 1 \"OUTPUT\" = \"say \\\"hi\\\"\"\n"), std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("gui    pin 1 \"OUTPUT\" = \"\"\n"), std::string::npos);
}

TEST(PxhostRun, ScriptErrorsNameTheLine) {
    ScratchFolder folder;
    const struct {
        const char* module;
        const char* script;
        // The start or the whole of the expected error. Lines are counted from 1, and a script
        // that fails on its second line shows that the first was accepted.
        const char* message;
    } cases[] = {
        {"zk_Tick", "init\nblink 3\n", "script line 2: unknown command \"blink\""},
        {"zk_Tick", "init\nset MODE 1\n",
         "script line 2: pin name \"MODE\" is shared by pins 3 (in, enum), 4 (out, float); name "
         "the pin by its index"},
        {"zk_Tick", "init\nset 3 MAYBE\n",
         "script line 2: \"MAYBE\" is not a value for pin 3 \"MODE\" (enum): it takes one of its "
         "choices (OFF=0,ON=1)"},
        {"zk_Tick", "set 3 ON\n",
         "script line 1: pin 3 \"MODE\" is kept by the GUI side, which is not initialised yet"},
        {"zk_Tick", "init\ninit\n", "script line 2: the GUI side is initialised once only"},
        {"zk_Tick", "at 100\nat 50\n", "script line 2: at 50 lies before the current time, 100 ms"},
        {"zk_Tick", "idle 100 each 5\n", "script line 1: write it as: idle FOR_MS [every MS]"},
        {"zk_Tick", "set \"MS 5\n", "script line 1: a quoted word has no closing quote"},
        {"zk_DSPFloatScaler", "preset INPUT 1\n",
         "script line 1: pin 0 \"INPUT\" is not kept by the GUI side"},
        {"zk_DSPFloatScaler", "set OUTPUT 1\n",
         "script line 1: pin 3 \"OUTPUT\" is an audio-side output; the module sets it"},
    };
    // Each script goes to a fresh pxhost process, so no case depends on the state another one
    // left.
    for (const auto& c : cases) {
        const auto ran = runScript(c.module, c.script, folder);
        EXPECT_EQ(ran.status, 1) << c.script;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << c.script << ran.err;
    }
    // Calls runPxhost directly, because runScript would create the script first. With no script to
    // read, the message has no line number.
    const auto missing =
        runPxhost({"run", pluginPath("utilkit"), "zk_Tick", "--script", "none.txt"}, folder);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read script none.txt"), std::string::npos);
}

TEST(PxhostRun, AudioOnlyModuleHasNoGuiToInitialise) {
    ScratchFolder folder;
    folder.write("script.txt", "init\n");
    // runScript is tied to utilkit, so the matrix decoder, which has an audio side alone, is run
    // by hand. Its init must be refused as a script error and not quietly ignored.
    const auto ran =
        runPxhost({"run", pluginPath("matrixdec"), "0", "--script", "script.txt"}, folder);
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("script line 1: the module has no GUI side"), std::string::npos);
}

}  // namespace
