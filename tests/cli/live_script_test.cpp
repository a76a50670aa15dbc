// A script played live (patch --live --script) by the engine's script player, on a dummy
// JACK server the test starts under a name of its own: every step kind does on the live
// path what it does offline, at the wall clock's pace, and a step that cannot be carried
// out ends the run naming its line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "pxhost_runner.h"

namespace {

using pxtest::ScratchFolder;

struct LiveStepCase {
    const char* name;
    const char* patch;  // in examples/patches
    const char* script;
    std::vector<const char*> shown;  // parts of what the run prints
    int status;
};

const std::vector<LiveStepCase>& liveStepCases() {
    static const std::vector<LiveStepCase> cases = {
        {"init_and_gui_set",
         "panel.toml",
         "init\nset \"label.Default Text\" \"nothing chosen\"\n",
         {"opened label: zk_BoolLabel at 48000 Hz, blocks of 256, with its GUI side",
          ">      init\n", "gui    label pin 3 \"Output\" = \"nothing chosen\""},
         0},
        {"preset_before_init",
         "panel.toml",
         "preset tick.MS 100\ninit\n",
         {">      preset tick pin 2 \"MS\" = 100", ">      init\n"},
         0},
        {"host_state", "panel.toml", "init\nhost-state 1\n", {">      host-state 1\n"}, 0},
        {"idle_calls_the_gui_sides",
         "panel.toml",
         "init\nset tick.MS 50\nset tick.3 ON\nidle 300 every 50\n",
         {">      idle 50 every 50\n", "gui    tick pin 0 \"Bool\" = 1"},
         0},
        {"show", "panel.toml", "init\nshow\n", {">      show\n", "show   tick pin 2 \"MS\" = "}, 0},
        // The audio side takes the value at its next period, and shows it after.
        {"audio_set_at_its_time",
         "widen.toml",
         "at 200\nset side.Y1 -20\nat 300\nshow\n",
         {">      set side pin 7 \"Y1\" = -20", "show   side pin 7 \"Y1\" = -20"},
         0},
        {"gui_set_before_init_names_the_line",
         "panel.toml",
         "set tick.MS 100\n",
         {"script line 1: ", "not initialised yet"},
         1},
        {"a_pin_no_module_has", "panel.toml", "init\nset tick.Nothing 1\n", {"script line 2: "}, 1},
    };
    return cases;
}

// One server for the whole table: JACK keeps few server names per machine.
TEST(PxhostLiveScript, EveryStepKindPlaysAsOfflineAtTheWallClocksPace) {
    ScratchFolder folder;
    if (pxtest::kSanitized ||
        pxtest::runShell("\"$PXHOST\" play --help && command -v jackd && command -v jack_lsp",
                         folder)
                .status != 0) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    std::string runs;
    for (const LiveStepCase& step : liveStepCases()) {
        const std::string name = step.name;
        folder.write(name + ".script", step.script);
        runs += "timeout 30 \"$PXHOST\" patch \"" + std::string(PX_DOCS_DIR) +
                "/../examples/patches/" + step.patch + "\" --live --script " + name +
                ".script --seconds 0.6 > " + name + ".txt 2>&1\necho \"status $?\" >> " + name +
                ".txt\n";
    }
    pxtest::runShell(
        "export JACK_DEFAULT_SERVER=pxhost-test-livescript-" + std::to_string(getpid()) +
            "\n"
            "timeout 120 jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jackd=$!\n"
            "trap 'kill $jackd 2>/dev/null; wait $jackd' EXIT\n"
            "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n" +
            runs +
            // The server's period changes between a script's set and its show: the graph
            // made anew keeps the value.
            "printf 'set side.Y1 -20\\nat 700\\nshow\\n' > period.script\n"
            "(sleep 0.35; jack_bufsize 512 >/dev/null 2>&1) & bufsize=$!\n"
            "timeout 30 \"$PXHOST\" patch \"" +
            PX_DOCS_DIR + "/../examples/patches/widen.toml\" --live --script period.script " +
            "--seconds 1 > period.txt 2>&1\nwait $bufsize\n",
        folder);
    const std::string period = pxtest::readFile(folder / "period.txt");
    EXPECT_NE(period.find(" of 512 frames"), std::string::npos) << period;
    EXPECT_NE(period.find("show   side pin 7 \"Y1\" = -20\n"), std::string::npos) << period;
    for (const LiveStepCase& step : liveStepCases()) {
        SCOPED_TRACE(step.name);
        const std::string printed = pxtest::readFile(folder / (std::string(step.name) + ".txt"));
        for (const char* part : step.shown) {
            EXPECT_NE(printed.find(part), std::string::npos) << part << "\n" << printed;
        }
        EXPECT_NE(printed.find("status " + std::to_string(step.status) + "\n"), std::string::npos)
            << printed;
        // An `at` step waits for the wall clock: what follows it happens no sooner.
        std::smatch at;
        if (std::regex_search(printed, at, std::regex(" ([0-9]+) ms  >      set side"))) {
            EXPECT_GE(std::stoi(at[1]), 200) << printed;
        }
    }
}

}  // namespace
