// pxhost patch: modules wired as the host wires them. A chain of two modules plays as the
// two modules rendered one after the other; states travel along wires at the sample clock
// they were reported at; every faulty patch is refused before anything runs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::readWav;
using pxtest::runPxhost;
using pxtest::ScratchFolder;
using pxtest::Signal;

constexpr size_t kFrames = 3001;  // no block size below divides it

Signal stereoSignal(size_t frames) {
    Signal signal{48000, {std::vector<float>(frames), std::vector<float>(frames)}};
    for (size_t f = 0; f < frames; ++f) {
        signal.channels[0][f] = static_cast<float>(0.7 * std::sin(0.013 * static_cast<double>(f)));
        signal.channels[1][f] = static_cast<float>(0.2 * std::cos(0.051 * static_cast<double>(f)));
    }
    return signal;
}

// What matrixenc then matrixdec make of left and right, the side scaled on the way.
std::array<float, 2> decoded(float left, float right, float side_gain) {
    constexpr float kMidFactor = 0.50134593f;
    const float sum = left + right;
    const float mid = sum * kMidFactor;
    const float side = (left - right) * side_gain;
    return {mid + side, mid - side};
}

std::string modules() {
    return "[modules.enc]\nplugin = \"" + pluginPath("matrixenc") +
           "\"\nmodule = \"ZK_StereoToMid/Side-A\"\n\n[modules.dec]\nplugin = \"" +
           pluginPath("matrixdec") + "\"\nmodule = 0\n\n";
}

const std::string kChainWires =
    "[wires]\naudio = [\n  \"in.0 -> enc.Left\", \"in.1 -> enc.Right\",\n"
    "  \"enc.Mid -> dec.Mid\", \"enc.Side -> dec.Side\",\n"
    "  \"dec.Left -> out.0\", \"dec.Right -> out.1\",\n]\n";

void expectSameSamples(const Signal& actual, const Signal& expected, const std::string& what) {
    ASSERT_EQ(actual.channels.size(), expected.channels.size()) << what;
    for (size_t c = 0; c < expected.channels.size(); ++c) {
        ASSERT_EQ(actual.channels[c].size(), expected.channels[c].size()) << what;
        for (size_t f = 0; f < expected.channels[c].size(); ++f) {
            ASSERT_EQ(actual.channels[c][f], expected.channels[c][f])
                << what << ", channel " << c << ", frame " << f;
        }
    }
}

// The most important promise of a patch: wiring adds nothing and loses nothing. The
// chain gives, sample for sample, what rendering one module and then the other gives,
// whatever the block size, with and without outputs writing over their inputs, and on
// the host's two threads.
TEST(PxhostPatch, ChainPlaysAsTheModulesRenderedOneAfterTheOther) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(kFrames));
    folder.write("chain.toml", modules() + kChainWires);
    struct Case {
        const char* block;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases{
        {"1", {}},
        {"64", {}},
        {"512", {}},
        {"1000", {}},
        {"64", {"--in-place"}},
        {"512", {"--in-place"}},
        {"1000", {"--threads"}},
        {"64", {"--threads", "--in-place"}},
    };
    for (const Case& c : cases) {
        std::string what = std::string("block ") + c.block;
        for (const std::string& option : c.options) {
            what += " " + option;
        }
        const auto enc = runPxhost(
            {"render", pluginPath("matrixenc"), "0", "in.wav", "ms.wav", "--block", c.block},
            folder);
        const auto dec = runPxhost(
            {"render", pluginPath("matrixdec"), "0", "ms.wav", "rendered.wav", "--block", c.block},
            folder);
        ASSERT_EQ(enc.status, 0) << enc.err;
        ASSERT_EQ(dec.status, 0) << dec.err;
        std::vector<std::string> args{"patch",       "chain.toml", "in.wav",
                                      "patched.wav", "--block",    c.block};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto patched = runPxhost(args, folder);
        ASSERT_EQ(patched.status, 0) << what << "\n" << patched.err;
        expectSameSamples(readWav(folder / "patched.wav"), readWav(folder / "rendered.wav"), what);
    }
}

// The modules report their output states as render reports them, under their patch names;
// the chain's states reach the decoder at the sample clock the encoder gave them.
TEST(PxhostPatch, ReportsEveryModulesStatesUnderItsName) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(kFrames));
    folder.write("chain.toml", modules() + kChainWires);
    const auto ran = runPxhost({"patch", "chain.toml", "in.wav", "out.wav"}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("played chain.toml over in.wav into out.wav: 3001 frames at 48000 Hz"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("  enc (ZK_StereoToMid/Side-A)\n    output Mid: "), std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("  dec (ZK_Mid/SideToStereo-A)\n    output Left: "), std::string::npos)
        << ran.out;
    // At the file's end the inputs stop, and the stop travels through the chain.
    EXPECT_NE(ran.out.find("stop at sample 3001\n    output Side:"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("stop at sample 3001\n    output Right:"), std::string::npos) << ran.out;
}

// Constant inputs put the whole chain to sleep, its outputs holding their last values;
// a new input state wakes it end to end, at the sample clock of the change.
TEST(PxhostPatch, ConstantInputsPutTheChainToSleepAndANewStateWakesIt) {
    ScratchFolder folder;
    folder.write("wake.toml", modules() +
                                  "[wires]\naudio = [\"enc.Mid -> dec.Mid\", \"enc.Side -> "
                                  "dec.Side\", \"dec.Left -> out.0\", \"dec.Right -> out.1\"]\n");
    folder.write("wake.script",
                 "set enc.Left 0.5\nset enc.Right 0.25\nat 100 set enc.Left 0.75\nat 200\n");
    const auto ran = runPxhost({"patch", "wake.toml", "out.wav", "--script", "wake.script",
                                "--seconds", "0.2", "--block", "480"},
                               folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::string woken =
        "       100 ms  audio  enc pin 2 \"Mid\" (one-off, sample 4800)\n"
        "       100 ms  audio  enc pin 3 \"Side\" (one-off, sample 4800)\n"
        "       100 ms  audio  dec pin 2 \"Left\" (one-off, sample 4800)\n"
        "       100 ms  audio  dec pin 3 \"Right\" (one-off, sample 4800)\n";
    EXPECT_NE(ran.out.find(woken), std::string::npos) << ran.out;
    const size_t first_sleep = ran.out.find("audio  dec sleeps");
    EXPECT_LT(first_sleep, ran.out.find(woken)) << ran.out;
    EXPECT_NE(ran.out.find("audio  dec sleeps", ran.out.find(woken)), std::string::npos) << ran.out;
    const Signal out = readWav(folder / "out.wav");
    ASSERT_EQ(out.channels.size(), 2u);
    ASSERT_EQ(out.channels[0].size(), 9600u);
    for (size_t f = 0; f < 9600; ++f) {
        const float left = f < 4800 ? 0.5f : 0.75f;
        ASSERT_EQ(out.channels[0][f], decoded(left, 0.25f, 1.0f)[0]) << f;
        ASSERT_EQ(out.channels[1][f], decoded(left, 0.25f, 1.0f)[1]) << f;
    }
}

// Each fault of a patch, refused with a message that says what is wrong, exit 1, and no
// output file.
TEST(PxhostPatch, RefusesFaultyPatchesBeforeAnythingRuns) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(100));
    const std::string shaping =
        "[modules.side]\nplugin = \"" + pluginPath("utilkit") + "\"\nmodule = \"zk_4Shaping\"\n";
    struct Case {
        const char* what;
        std::string patch;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"unknown module",
         modules() + "[wires]\naudio = [\"in.0 -> enx.Left\"]\n",
         {"no module \"enx\"", "did you mean \"enc\"?"}},
        {"unknown pin",
         modules() + "[wires]\naudio = [\"in.0 -> enc.Lefr\"]\n",
         {"no pin \"Lefr\"", "Left"}},
        {"wire from an input",
         modules() + "[wires]\naudio = [\"enc.Left -> dec.Mid\"]\n",
         {"starts at enc.Left", "an input"}},
        {"wire into an output",
         modules() + "[wires]\naudio = [\"enc.Mid -> dec.Left\"]\n",
         {"ends at dec.Left", "an output"}},
        {"audio wire from the output file",
         modules() + "[wires]\naudio = [\"out.0 -> enc.Left\"]\n",
         {"starts at out.0"}},
        {"value pin in the audio wires",
         modules() + shaping + "[wires]\naudio = [\"enc.Mid -> side.X1\"]\n",
         {"side.X1", "is not an audio pin"}},
        {"audio pin in the value wires",
         modules() + shaping + "[wires]\nvalues = [\"enc.Mid -> side.X1\"]\n",
         {"enc.Mid", "is an audio pin"}},
        {"two wires into one input",
         modules() + "[wires]\naudio = [\"in.0 -> enc.Left\", \"in.1 -> enc.Left\"]\n",
         {":10:", "enc.Left already has a wire in, on line 10"}},
        {"set of a wired input",
         modules() + shaping + "set = { X1 = 1 }\n[modules.scale]\nplugin = \"" +
             pluginPath("utilkit") +
             "\"\nmodule = \"zk_DSPFloatScaler\"\n[wires]\nvalues = [\"scale.OUTPUT -> "
             "side.X1\"]\n",
         {"modules.side.set gives side.X1 a value", "set it or wire it"}},
        {"cycle",
         modules() + shaping +
             "[wires]\naudio = [\"in.0 -> enc.Left\", \"enc.Mid -> side.INPUT\", "
             "\"side.OUTPUT -> dec.Mid\", \"dec.Left -> enc.Right\"]\n",
         {"cycle", "enc -> side -> dec -> enc"}},
        {"channel the file lacks",
         modules() + "[wires]\naudio = [\"in.2 -> enc.Left\", \"enc.Mid -> out.0\"]\n",
         {"in.wav has 2 channels, so there is no in.2"}},
        {"TOML syntax error on line 3",
         "[modules.enc]\nplugin = \"matrixenc\"\nmodule = = 0\n",
         {"patch.toml:3:"}},
        {"unknown module key",
         "[modules.enc]\nplugin = \"matrixenc\"\nmodul = 0\n",
         {"patch.toml:3:", "unknown key \"modul\""}},
        // Errors about a key cite the key's line, not the table's header.
        {"a plug-in named by a number",
         "[modules.enc]\nplugin = 5\nmodule = 0\n",
         {"patch.toml:2:10: modules.enc.plugin must be a text, not an integer (5)"}},
        {"a module named by a float",
         "[modules.enc]\nplugin = \"matrixenc\"\nmodule = 1.5\n",
         {"modules.enc.module must be a text or a whole number, not a float (1.5)"}},
        {"a module the plug-in lacks",
         "[modules.enc]\nplugin = \"" + pluginPath("matrixenc") + "\"\n\nmodule = \"nope\"\n",
         {"patch.toml:4:", "has no module \"nope\""}},
        {"a set value the pin does not take",
         shaping + "[modules.side.set]\nX1 = 1\nX2 = \"high\"\n",
         {"patch.toml:6:", "\"high\" is not a value for pin 3 \"X2\""}},
    };
    for (const Case& c : cases) {
        folder.write("patch.toml", c.patch);
        const auto ran = runPxhost({"patch", "patch.toml", "in.wav", "out.wav"}, folder);
        EXPECT_EQ(ran.status, 1) << c.what << "\n" << ran.err;
        for (const std::string& text : c.expected) {
            EXPECT_NE(ran.err.find(text), std::string::npos) << c.what << ":\n" << ran.err;
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav")) << c.what;
    }
}

}  // namespace

namespace {

std::string example(const std::string& name) {
    return (std::filesystem::path(PX_DOCS_DIR).parent_path() / "examples/patches" / name).string();
}

// The example patches as a user runs them, single-threaded (twice: the same output) and on
// the host's two threads (the ThreadSanitizer build's test: no report, which would end the
// program with a failure status).
TEST(PxhostPatchExamples, RunAlikeTwiceAndOnTheHostsTwoThreads) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(kFrames));
    const std::vector<std::vector<std::string>> runs{
        {"patch", example("widen.toml"), "in.wav", "out.wav"},
        {"patch", example("panel.toml"), "--script", example("panel.script")},
        {"patch", example("scale.toml"), "--script", example("scale.script")},
    };
    for (const std::vector<std::string>& args : runs) {
        const auto first = runPxhost(args, folder);
        const auto second = runPxhost(args, folder);
        ASSERT_EQ(first.status, 0) << args[1] << "\n" << first.err;
        EXPECT_EQ(first.out, second.out) << args[1];
        EXPECT_EQ(first.err, "") << args[1];
        std::vector<std::string> threaded = args;
        threaded.push_back("--threads");
        const auto ran = runPxhost(threaded, folder);
        EXPECT_EQ(ran.status, 0) << args[1] << "\n" << ran.err;
        EXPECT_EQ(ran.err, "") << args[1];
        EXPECT_EQ(ran.out, first.out) << args[1];
    }
}

// A script sets no pin a wire feeds, whatever the wire carries and whichever side the pin
// is on; the run stops before anything plays.
TEST(PxhostPatchExamples, AScriptSetsNoPinAWireFeeds) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(kFrames));
    const struct {
        const char* patch;
        bool files;  // the patch reads and writes sound files
        const char* step;
        const char* refused;
    } cases[] = {
        {"widen.toml", true, "set side.INPUT 0.5", "side pin 0 \"INPUT\" is fed by a wire"},
        {"scale.toml", false, "set tenths.INPUT 0.5", "tenths pin 0 \"INPUT\" is fed by a wire"},
        {"panel.toml", false, "init\nset label.20 1", "label pin 20 \"Bool\" is fed by a wire"},
    };
    for (const auto& c : cases) {
        folder.write("script.txt", std::string(c.step) + "\n");
        std::vector<std::string> args{"patch", example(c.patch), "--script", "script.txt"};
        if (c.files) {
            args.insert(args.begin() + 2, {"in.wav", "out.wav"});
        }
        const auto ran = runPxhost(args, folder);
        EXPECT_EQ(ran.status, 1) << c.patch << "\n" << ran.err;
        EXPECT_NE(ran.err.find(c.refused), std::string::npos) << c.patch << ":\n" << ran.err;
        EXPECT_EQ(ran.out, "") << c.patch;
    }
}

// A patch that reads the input file, or writes the output file, needs it named: a bad
// command line, not a run that plays and writes nothing.
TEST(PxhostPatchExamples, MissingInOrOutIsAUsageError) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(100));
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{"patch", example("widen.toml")}, "missing IN: wire \"in.0 -> enc.Left\""},
        {{"patch", example("widen.toml"), "in.wav"}, "missing OUT: wire \"dec.Left -> out.0\""},
    };
    for (const Case& c : cases) {
        const auto ran = runPxhost(c.args, folder);
        EXPECT_EQ(ran.status, 2) << ran.err;
        EXPECT_NE(ran.err.find(c.expected), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find("usage: pxhost patch"), std::string::npos) << ran.err;
    }
}

// widen.toml does what its comment says: the side doubled, the mid left alone.
TEST(PxhostPatchExamples, WidenDoublesTheSide) {
    ScratchFolder folder;
    const Signal in = stereoSignal(kFrames);
    pxtest::writeWav(folder / "in.wav", in);
    const auto ran = runPxhost({"patch", example("widen.toml"), "in.wav", "out.wav"}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Signal out = readWav(folder / "out.wav");
    ASSERT_EQ(out.channels.size(), 2u);
    for (size_t f = 0; f < kFrames; ++f) {
        const std::array<float, 2> expected = decoded(in.channels[0][f], in.channels[1][f], 2.0f);
        ASSERT_NEAR(out.channels[0][f], expected[0], 1e-5f) << f;
        ASSERT_NEAR(out.channels[1][f], expected[1], 1e-5f) << f;
    }
}

constexpr int kPanelRate = 48000;

// long.wav, 30 s of a constant at kPanelRate, and gain.toml, the example's gain from in.0 to
// out.0: a file far longer than a panel run lets play.
void writeLongGainPatch(const ScratchFolder& folder) {
    pxtest::writeWav(folder / "long.wav",
                     {kPanelRate, {std::vector<float>(30 * kPanelRate, 0.25f)}});
    folder.write("gain.toml", "[modules.g]\nplugin = \"" + pluginPath("example") +
                                  "\"\nmodule = 0\n[wires]\naudio = [\"in.0 -> g.Input\", "
                                  "\"g.Output -> out.0\"]\n");
}

// --panel plays at the wall clock's pace: with --seconds over a longer file the output
// ends where the wall clock stopped the run, its timeline stays in time order, the file
// is not called short, and OUT may be left out.
TEST(PxhostPatchPanel, SecondsEndTheFileWhereTheWallClockStopsIt) {
    ScratchFolder folder;
    writeLongGainPatch(folder);
    for (const bool with_out : {true, false}) {
        SCOPED_TRACE(with_out ? "with OUT" : "without OUT");
        std::vector<std::string> args{"patch", "gain.toml", "long.wav"};
        if (with_out) {
            args.push_back("out.wav");
        }
        args.insert(args.end(), {"--panel", "--seconds", "0.3"});
        const pxtest::Ran ran = runPxhost(args, folder);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        long last_ms = 0;
        std::istringstream lines(ran.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" ms ") == std::string::npos) {
                continue;
            }
            const long ms = std::stol(line);
            EXPECT_GE(ms, last_ms) << ran.out;
            last_ms = ms;
        }
        EXPECT_LT(last_ms, 5000) << ran.out;
        if (with_out) {
            const size_t frames = readWav(folder / "out.wav").channels[0].size();
            EXPECT_GT(frames, 0u);
            EXPECT_LE(frames, static_cast<size_t>(last_ms + 50) * kPanelRate / 1000) << ran.out;
        }
    }
}

// A panel run over a file that SIGINT or SIGTERM stops writes what it played, prints its
// report and then ends by the signal, as a shell shows it (130, 143), leaving no temporary.
TEST(PxhostPatchPanel, ASignalKeepsWhatPlayedAndEndsByTheSignal) {
    ScratchFolder folder;
    writeLongGainPatch(folder);
    const struct {
        const char* name;
        int status;
    } signals[] = {{"INT", 130}, {"TERM", 143}};
    for (const auto& signal : signals) {
        SCOPED_TRACE(signal.name);
        std::filesystem::remove(folder / "out.wav");
        const std::string script =
            // A shell starts its background jobs with SIGINT ignored; pxhost keeps that.
            "env --default-signal=INT \"$PXHOST\" patch gain.toml long.wav out.wav --panel "
            "> out.txt 2> err.txt & run=$!\n"
            "for i in $(seq 200); do grep -q token= out.txt && break; sleep 0.05; done\n"
            "sleep 0.3\n"
            "kill -" +
            std::string(signal.name) +
            " $run\n"
            "wait $run; echo $? > status.txt\n";
        pxtest::runShell(script, folder);
        EXPECT_EQ(std::stoi(pxtest::readFile(folder / "status.txt")), signal.status);
        EXPECT_EQ(pxtest::readFile(folder / "err.txt"), "");
        const std::string out = pxtest::readFile(folder / "out.txt");
        const size_t end = out.find(" >      end\n");
        ASSERT_NE(end, std::string::npos) << out;
        const long end_ms = std::stol(out.substr(out.rfind('\n', end) + 1));
        const size_t frames = readWav(folder / "out.wav").channels.at(0).size();
        EXPECT_GT(frames, 0u);
        EXPECT_LE(frames, static_cast<size_t>(end_ms + 50) * kPanelRate / 1000) << out;
        for (const std::string& name : folder.files()) {
            EXPECT_EQ(name.find("out.wav."), std::string::npos) << name;
        }
    }
}

// A value wire between pins of different types carries the number, not the bits: the
// scaler's float 30 reaches the tick's int MS as 30.
TEST(PxhostPatch, AValueWireAcrossTypesCarriesTheNumber) {
    ScratchFolder folder;
    folder.write("wired.toml", "[modules.scale]\nplugin = \"" + pluginPath("utilkit") +
                                   "\"\nmodule = \"zk_DSPFloatScaler\"\nset = { INPUT = 3, "
                                   "MULTIPLY = 10 }\n[modules.tick]\nplugin = \"" +
                                   pluginPath("utilkit") +
                                   "\"\nmodule = \"zk_Tick\"\n[wires]\nvalues = "
                                   "[\"scale.OUTPUT -> tick.MS\"]\n");
    folder.write("show.script", "init\nidle 100 every 10\nshow\n");
    const pxtest::Ran ran = runPxhost({"patch", "wired.toml", "--script", "show.script"}, folder);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("show   tick pin 2 \"MS\" = 30\n"), std::string::npos) << ran.out;
}

// The modules run in wire order, not the file's: the value wires follow them. The encoder
// feeds the shaper, so runs first though written last; the scaler's -20 still reaches the
// shaper's X1.
TEST(PxhostPatch, ValueWiresFollowTheModulesIntoWireOrder) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav",
                     {48000, {std::vector<float>(480, 0.25f), std::vector<float>(480, 0.5f)}});
    folder.write("reordered.toml",
                 "[modules.shaper]\nplugin = \"" + pluginPath("utilkit") +
                     "\"\nmodule = \"zk_4Shaping\"\n[modules.scale]\nplugin = \"" +
                     pluginPath("utilkit") +
                     "\"\nmodule = \"zk_DSPFloatScaler\"\nset = { INPUT = -2, MULTIPLY = 10 "
                     "}\n[modules.enc]\nplugin = \"" +
                     pluginPath("matrixenc") +
                     "\"\nmodule = 0\n[wires]\naudio = [\"in.0 -> enc.Left\", \"in.1 -> "
                     "enc.Right\", \"enc.Mid -> shaper.INPUT\", \"shaper.OUTPUT -> "
                     "out.0\"]\nvalues = [\"scale.OUTPUT -> shaper.X1\"]\n");
    folder.write("show.script", "idle 50 every 10\nshow\n");
    const pxtest::Ran ran = runPxhost(
        {"patch", "reordered.toml", "in.wav", "out.wav", "--script", "show.script"}, folder);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("show   shaper pin 2 \"X1\" = -20\n"), std::string::npos) << ran.out;
}

}  // namespace
