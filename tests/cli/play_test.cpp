// pxhost play through a dummy JACK server the test starts itself, under a name of its own
// so that runs side by side never meet: one port per pin, the encoder's output at render's
// level (recorded from the ports with jack_rec), the end report with the output states as
// render reports them, an allocating module named (and an error with --strict), and a clear
// error without a server; patch --live plays a patch's audio graph the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runShell;
using pxtest::ScratchFolder;

// Sanitizer builds leave play's watch out: these tests are for the others.
using pxtest::kSanitized;

bool playBuilt(const ScratchFolder& folder) {
    return !kSanitized &&
           runShell("\"$PXHOST\" play --help && command -v jackd && command -v jack_rec", folder)
                   .status == 0;
}

// The root mean square of every sample of a sound file.
double rms(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return -1.0;
    }
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    double sum = 0.0;
    for (const float s : samples) {
        sum += double{s} * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

std::string widen() {
    return (std::filesystem::path(PX_DOCS_DIR).parent_path() / "examples/patches/widen.toml")
        .string();
}

TEST(PxhostPlay, WithoutAServerSaysHowToStartOne) {
    ScratchFolder folder;
    if (!playBuilt(folder)) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    for (const std::string& command :
         {"play " + pluginPath("matrixenc") + " 0", "patch " + widen() + " --live"}) {
        const auto ran =
            runShell("JACK_DEFAULT_SERVER=pxhost-test-none-" + std::to_string(getpid()) +
                         " timeout 20 \"$PXHOST\" " + command,
                     folder);
        EXPECT_EQ(ran.status, 1) << command;
        EXPECT_NE(ran.err.find("no JACK server: start one, for example `jackd -d dummy`"),
                  std::string::npos)
            << command << "\n"
            << ran.err;
    }
}

// More --set values than the ring to the callback holds are refused before any server is
// asked, not dropped without a word.
TEST(PxhostPlay, MoreSettingsThanTheRingHoldsAreAnError) {
    ScratchFolder folder;
    if (!playBuilt(folder)) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    std::string settings;
    for (int k = 0; k < 300; ++k) {
        settings += " --set X1=-" + std::to_string(k % 60);
    }
    const auto ran = runShell("JACK_DEFAULT_SERVER=pxhost-test-many-" + std::to_string(getpid()) +
                                  " timeout 20 \"$PXHOST\" play utilkit zk_4Shaping" + settings,
                              folder);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "pxhost play: --set: more settings than the host takes at once\n");
}

// The three-module widen.toml played live: a port per in.N and out.N channel, its output
// at the level of the same patch played offline, the modules' output states reported as
// patch reports them, nothing the callback must not call; a patch of a module that
// allocates in processing names it, and is an error with --strict.
TEST(PxhostPlay, PatchLivePlaysTheAudioGraphAtTheOfflineLevel) {
    ScratchFolder folder;
    if (!playBuilt(folder)) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    // Two different sines, quiet enough that the widened side stays below full scale
    // (jack_rec records integer samples).
    constexpr int kRate = 48000;
    constexpr size_t kFrames = 3 * kRate;
    constexpr double kTwoPi = 6.283185307179586;
    pxtest::Signal in{kRate, {std::vector<float>(kFrames), std::vector<float>(kFrames)}};
    for (size_t f = 0; f < kFrames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        in.channels[0][f] = static_cast<float>(0.2 * std::sin(kTwoPi * 440.0 * t));
        in.channels[1][f] = static_cast<float>(0.1 * std::sin(kTwoPi * 660.0 * t));
    }
    pxtest::writeWav(folder / "in.wav", in);
    std::ofstream(folder / "allocates.toml")
        << ("[modules.a]\nplugin = \"" + pxtest::fixturePlugin("realtime_faults") +
            "\"\nmodule = \"rt_allocates\"\n[wires]\naudio = [\"in.0 -> a.In\", "
            "\"a.Out -> out.0\"]\n");
    const std::string script =
        "export JACK_DEFAULT_SERVER=pxhost-test-patch-" + std::to_string(getpid()) +
        "\n"
        "\"$PXHOST\" patch " +
        widen() +
        " in.wav offline.wav >/dev/null 2>&1\n"
        "timeout 60 jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jackd=$!\n"
        "trap 'kill $jackd 2>/dev/null' EXIT\n"
        "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n"
        "timeout 30 \"$PXHOST\" patch " +
        widen() +
        " --live in.wav --strict > played.txt 2>&1 & play=$!\n"
        "for i in $(seq 100); do jack_lsp | grep -q pxhost:out.1 && break; sleep 0.05; done\n"
        "jack_lsp | grep pxhost: > ports.txt\n"
        "timeout 20 jack_rec -f recorded.wav -d 1 pxhost:out.0 pxhost:out.1 >/dev/null 2>&1\n"
        "wait $play; echo \"patch $?\" >> played.txt\n"
        "timeout 30 \"$PXHOST\" patch allocates.toml --live --seconds 0.2 --strict > strict.txt "
        "2>&1; echo \"patch $?\" >> strict.txt\n";
    const auto ran = runShell(script, folder);
    EXPECT_EQ(pxtest::readFile(folder / "ports.txt"),
              "pxhost:in.0\npxhost:in.1\npxhost:out.0\npxhost:out.1\n")
        << ran.err;
    const std::string played = pxtest::readFile(folder / "played.txt");
    for (const char* line :
         {"patch: ", " periods of 256 frames at 48000 Hz, ", "callback: median ",
          "real-time: nothing allocated", "  side (zk_4Shaping)\n    output OUTPUT: run at sample ",
          "  dec (ZK_Mid/SideToStereo-A)\n    output Left: ", "patch 0\n"}) {
        EXPECT_NE(played.find(line), std::string::npos) << line << "\n" << played;
    }
    const double recorded = rms(folder / "recorded.wav");
    const double offline = rms(folder / "offline.wav");
    EXPECT_GT(offline, 0.01);
    EXPECT_NEAR(recorded / offline, 1.0, 0.05) << recorded << " vs " << offline;
    const std::string strict = pxtest::readFile(folder / "strict.txt");
    EXPECT_NE(strict.find("real-time: a calls operator new[] "), std::string::npos) << strict;
    EXPECT_NE(strict.find("patch 1\n"), std::string::npos) << strict;
}

TEST(PxhostPlay, PlaysThroughADummyServerAndNamesWhatTheCallbackMustNotCall) {
    ScratchFolder folder;
    if (!playBuilt(folder)) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    const std::string server = "pxhost-test-" + std::to_string(getpid());
    const std::string script =
        "export JACK_DEFAULT_SERVER=" + server +
        "\n"
        "\"$PXHOST\" tone in.wav --seconds 3 --rate 48000 --channels 2 >/dev/null\n"
        "\"$PXHOST\" render " +
        pluginPath("matrixenc") +
        " 0 in.wav rendered.wav >/dev/null 2>&1\n"
        "timeout 60 jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jackd=$!\n"
        "trap 'kill $jackd 2>/dev/null' EXIT\n"
        "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n"
        "timeout 30 \"$PXHOST\" play " +
        pluginPath("matrixenc") +
        " 0 in.wav > played.txt 2>&1 & play=$!\n"
        "for i in $(seq 100); do jack_lsp | grep -q pxhost:Side && break; sleep 0.05; done\n"
        "jack_lsp | grep pxhost: > ports.txt\n"
        "timeout 20 jack_rec -f recorded.wav -d 1 pxhost:Mid pxhost:Side >/dev/null 2>&1\n"
        "wait $play; echo \"play $?\" >> played.txt\n"
        "timeout 30 \"$PXHOST\" play " +
        pxtest::fixturePlugin("realtime_faults") +
        " rt_allocates --seconds 0.2 --strict > strict.txt 2>&1; echo \"play $?\" >> strict.txt\n";
    const auto ran = runShell(script, folder);
    const std::string ports = pxtest::readFile(folder / "ports.txt");
    EXPECT_EQ(ports, "pxhost:Left\npxhost:Right\npxhost:Mid\npxhost:Side\n") << ran.err;
    const std::string played = pxtest::readFile(folder / "played.txt");
    for (const char* line :
         {"play: ", " periods of 256 frames at 48000 Hz, ", " xruns", "callback: median ",
          "99th percentile ", "worst ", "real-time: nothing allocated",
          "\n    output Mid: one-off at sample 0, run at sample 0\n",
          "\n    output Side: one-off at sample 0, run at sample 0\n", "play 0\n"}) {
        EXPECT_NE(played.find(line), std::string::npos) << line << "\n" << played;
    }
    // The recording starts somewhere in the tone: the level, not the samples, must agree.
    const double recorded = rms(folder / "recorded.wav");
    const double rendered = rms(folder / "rendered.wav");
    EXPECT_GT(rendered, 0.01);
    EXPECT_NEAR(recorded / rendered, 1.0, 0.05) << recorded << " vs " << rendered;
    const std::string strict = pxtest::readFile(folder / "strict.txt");
    EXPECT_NE(strict.find("real-time: rt_allocates calls operator new[] "), std::string::npos)
        << strict;
    EXPECT_NE(strict.find("play 1\n"), std::string::npos) << strict;
}

// --set reaches the module through the exchange between the threads from the first period, and
// lines on standard input while it plays; a line that says nothing valid is named; a
// script's values reach it the same way.
TEST(PxhostPlay, ValuesSetOnTheCommandLineAndOnStandardInputReachTheModule) {
    ScratchFolder folder;
    if (!playBuilt(folder)) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    const std::string script =
        "export JACK_DEFAULT_SERVER=pxhost-test-set-" + std::to_string(getpid()) +
        "\n"
        "\"$PXHOST\" tone in.wav --seconds 3 --rate 48000 --channels 1 >/dev/null\n"
        "timeout 60 jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jackd=$!\n"
        "trap 'kill $jackd 2>/dev/null' EXIT\n"
        "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n"
        "(sleep 0.2; echo 'set Gain=loud'; echo 'hello'; sleep 2; echo 'set Gain=0') | "
        "timeout 30 \"$PXHOST\" play " +
        pluginPath("example") +
        " 0 in.wav --set Gain=0.5 --seconds 2.5 > played.txt 2>&1 & play=$!\n"
        "for i in $(seq 100); do jack_lsp | grep -q pxhost:Output && break; sleep 0.05; done\n"
        "timeout 20 jack_rec -f recorded.wav -d 1 pxhost:Output >/dev/null 2>&1\n"
        "wait $play; echo \"play $?\" >> played.txt\n"
        "printf 'set Gain 0.5\\nat 100000 set Gain 0\\n' > gain.script\n"
        "timeout 30 \"$PXHOST\" play " +
        pluginPath("example") +
        " 0 in.wav --name scripted --script gain.script > scripted.txt 2>&1 & play=$!\n"
        "for i in $(seq 100); do jack_lsp | grep -q scripted:Output && break; sleep 0.05; done\n"
        "timeout 20 jack_rec -f scripted.wav -d 1 scripted:Output >/dev/null 2>&1\n"
        "wait $play; echo \"play $?\" >> scripted.txt\n";
    const auto ran = runShell(script, folder);
    // The script's first value from the first period; its second comes after the end.
    EXPECT_NE(pxtest::readFile(folder / "scripted.txt").find("play 0\n"), std::string::npos)
        << pxtest::readFile(folder / "scripted.txt");
    EXPECT_NEAR(rms(folder / "scripted.wav") / rms(folder / "in.wav"), 0.5, 0.03);
    const std::string played = pxtest::readFile(folder / "played.txt");
    for (const char* line :
         {"pxhost play: \"loud\" is not a value for pin 1 \"Gain\" (float): it takes a number\n",
          "pxhost play: \"hello\" is not \"set PIN=VALUE\"\n", "real-time: nothing allocated",
          "play 0\n"}) {
        EXPECT_NE(played.find(line), std::string::npos) << line << "\n" << played << ran.err;
    }
    EXPECT_NEAR(rms(folder / "recorded.wav") / rms(folder / "in.wav"), 0.5, 0.03);
}

// --strict holds the host to the rules too: six values set at once, on the command line or
// typed in one period, grow nothing on the audio thread; a value wire from an audio-side
// output into a GUI-side pin, changing every few periods, locks and allocates nothing. A
// module that prints only in its first processing call is caught there (before the
// server's first period, where a clean module is watched as well).
TEST(PxhostPlay, StrictHoldsTheHostAndTheFirstProcessingCallToTheRules) {
    ScratchFolder folder;
    if (!playBuilt(folder)) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    const std::string six =
        "set X1=-50\\nset X2=-40\\nset X3=-20\\nset X4=-10\\nset Y1=-50\\nset Y2=-40";
    const struct {
        const char* name;
        std::string run;  // after "$PXHOST"
        std::string typed;
        int status;
        const char* expected;
    } cases[] = {
        {"six --set",
         "play utilkit zk_4Shaping --set X1=-50 --set X2=-40 --set X3=-20 "
         "--set X4=-10 --set Y1=-50 --set Y2=-40 --seconds 0.3 --strict",
         "", 0, "real-time: nothing allocated"},
        {"six typed", "play utilkit zk_4Shaping --seconds 0.6 --strict", six, 0,
         "real-time: nothing allocated"},
        {"first call prints",
         "play " + pxtest::fixturePlugin("realtime_faults") + " rt_prints --seconds 0.3 --strict",
         "", 1, "real-time: rt_prints calls fwrite 1 time"},
        {"audio side into a GUI side", "patch choke.toml --live --seconds 2 --strict", "", 0,
         "real-time: nothing allocated"},
    };
    std::string script =
        "export JACK_DEFAULT_SERVER=pxhost-test-strict-" + std::to_string(getpid()) +
        "\n"
        "cat > choke.toml <<'EOF'\n"
        "[modules.choke]\nplugin = \"utilkit\"\nmodule = \"zk_Choke3\"\n"
        "set = { \"On Period (S)\" = 0.002, \"Off Period (S)\" = 0.003 }\n"
        "[modules.label]\nplugin = \"utilkit\"\nmodule = \"zk_BoolLabel\"\n"
        "[wires]\nvalues = [\"choke.0 -> label.20\"]\nEOF\n"
        "timeout 60 jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 "
        "& jackd=$!\n"
        "trap 'kill $jackd 2>/dev/null' EXIT\n"
        "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n";
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string out = "case" + std::to_string(k) + ".txt";
        script += "(sleep 0.2; printf '" + cases[k].typed +
                  "\\n'; sleep 1) | timeout 30 \"$PXHOST\" " + cases[k].run + " > " + out +
                  " 2>&1; echo \"status $?\" >> " + out + "\n";
    }
    script += "kill $jackd; wait $jackd\n";
    const auto ran = runShell(script, folder);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        const std::string got = pxtest::readFile(folder / ("case" + std::to_string(k) + ".txt"));
        EXPECT_NE(got.find(cases[k].expected), std::string::npos) << got << ran.err;
        EXPECT_NE(got.find("status " + std::to_string(cases[k].status) + "\n"), std::string::npos)
            << got;
    }
}

// A live run ends with what ended it: a server that stops is one line and status 1, within
// a second or two; SIGTERM, SIGINT and SIGHUP end it with the report, then by the signal
// (143, 130, 129, as a shell shows it); --seconds holds by the wall clock while the server
// sends no period (stopped), with a warning.
TEST(PxhostPlay, ALiveRunEndsWhenTheServerStopsOrASignalComes) {
    ScratchFolder folder;
    if (!playBuilt(folder)) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    const std::string play = "play " + pluginPath("matrixenc") + " 0";
    const std::string patch = "patch " + widen() + " --live";
    const struct {
        std::string command;
        const char* action;  // once the client's ports are up; $jackd, $run the processes
        int status;
        const char* err;  // all of standard error
        const char* out;  // in the report
    } cases[] = {
        {play + " --seconds 20", "kill $jackd", 1, "pxhost play: the JACK server stopped\n", ""},
        {patch + " --seconds 20", "kill $jackd", 1, "pxhost patch: the JACK server stopped\n", ""},
        {play + " --seconds 20", "kill -TERM $run", 143, "", " periods of 256 frames"},
        {play + " --seconds 20", "kill -INT $run", 130, "", " periods of 256 frames"},
        {patch + " --seconds 20", "kill -HUP $run", 129, "", " periods of 256 frames"},
        {play + " --seconds 1", "kill -STOP $jackd", 0,
         "pxhost play: warning: the JACK server sent no period at the end of the run\n", "play: "},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " / " + c.action);
        const std::string script =
            "export JACK_DEFAULT_SERVER=pxhost-test-end-" + std::to_string(getpid()) + "-" +
            std::to_string(row++) +
            "\n"
            "jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jackd=$!\n"
            "trap 'kill -KILL $jackd 2>/dev/null' EXIT\n"
            "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n"
            // A shell starts its background jobs with SIGINT ignored; pxhost keeps that.
            "env --default-signal=INT \"$PXHOST\" " +
            c.command +
            " > out.txt 2> err.txt & run=$!\n"
            // The ports come just before the activation: a moment more, and it plays.
            "for i in $(seq 100); do jack_lsp | grep -q pxhost: && break; sleep 0.05; done\n"
            "sleep 0.3\n" +
            c.action +
            "\nstart=$(date +%s%N)\n"
            "wait $run; echo $? > status.txt\n"
            "echo $(( ($(date +%s%N) - start) / 1000000 )) > ms.txt\n"
            // A server stopped with a client may leave its name registered, and JACK keeps
            // eight: one of the same name takes the entry over, and stopped without a
            // client gives it back.
            "kill -KILL $jackd; wait $jackd\n"
            "jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jackd=$!\n"
            "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n"
            "kill $jackd; wait $jackd\n";
        runShell(script, folder);
        EXPECT_EQ(std::stoi(pxtest::readFile(folder / "status.txt")), c.status);
        EXPECT_EQ(pxtest::readFile(folder / "err.txt"), c.err);
        const std::string out = pxtest::readFile(folder / "out.txt");
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
        // Well within --seconds: the run ended by what happened, not by its length.
        EXPECT_LT(std::stoi(pxtest::readFile(folder / "ms.txt")), 3000);
    }
}

// A module that overflows its stack on the server's process thread, well after the
// warm-up the main thread plays, is named as any crash.
TEST(PxhostPlay, AStackOverflowInTheCallbackIsNamed) {
    ScratchFolder folder;
    if (!playBuilt(folder)) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    const std::string script =
        "export JACK_DEFAULT_SERVER=pxhost-test-overflow-" + std::to_string(getpid()) +
        "\n"
        "timeout 60 jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jackd=$!\n"
        "trap 'kill $jackd 2>/dev/null' EXIT\n"
        "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n"
        "timeout 30 \"$PXHOST\" play " +
        pxtest::fixturePlugin("process_overflow_late") +
        " 0 --seconds 5 > played.txt 2>&1; echo \"play $?\" >> played.txt\n";
    runShell(script, folder);
    const std::string played = pxtest::readFile(folder / "played.txt");
    EXPECT_NE(played.find("pxhost: the module crashed in process: segmentation fault\n"),
              std::string::npos)
        << played;
    EXPECT_NE(played.find("play 1\n"), std::string::npos) << played;
}

TEST(PxhostPlay,
     EveryShippedModuleTheExampleAndTheExamplePatchesPlayWithNothingTheCallbackMustNotCall) {
    ScratchFolder folder;
    if (!playBuilt(folder)) {
        GTEST_SKIP() << "pxhost play or jackd is not built or installed here, or a sanitizer build";
    }
    std::string plays;
    for (const char* name : {"matrixdec", "matrixenc", "utilkit", "example"}) {
        for (int module = 0; module < pxtest::moduleCount(name); ++module) {
            plays += "timeout 30 \"$PXHOST\" play " + pluginPath(name) + " " +
                     std::to_string(module) + " --seconds 0.1 --strict >> played.txt 2>&1 || " +
                     "echo \"" + name + " " + std::to_string(module) + " failed\" >> played.txt\n";
        }
    }
    for (const char* patch : {"widen.toml", "panel.toml", "scale.toml"}) {
        const std::string path =
            (std::filesystem::path(PX_DOCS_DIR).parent_path() / "examples/patches" / patch)
                .string();
        plays += "timeout 30 \"$PXHOST\" patch " + path +
                 " --live --seconds 0.1 --strict >> played.txt 2>&1 || echo \"" + patch +
                 " failed\" >> played.txt\n";
    }
    const auto ran = runShell(
        "export JACK_DEFAULT_SERVER=pxhost-test-all-" + std::to_string(getpid()) +
            "\n"
            "timeout 120 jackd --no-realtime -d dummy -r 48000 -p 64 >/dev/null 2>&1 & jackd=$!\n"
            "trap 'kill $jackd 2>/dev/null' EXIT\n"
            "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n" +
            plays,
        folder);
    const std::string played = pxtest::readFile(folder / "played.txt");
    EXPECT_EQ(played.find(" failed"), std::string::npos) << played << ran.err;
    EXPECT_EQ(played.find("real-time: nothing allocated"), played.find("real-time: ")) << played;
    EXPECT_NE(played.find(" periods of 64 frames at 48000 Hz"), std::string::npos) << played;
}

}  // namespace
