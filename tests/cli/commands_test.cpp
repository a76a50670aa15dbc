// pxhost's command line: usage, list, pins, plot and the errors every command shares.
#include <gtest/gtest.h>

#include <fstream>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

// One rule for every command: 0 done, 1 could not do it, 2 the command line is not
// valid. A failing command prints nothing on standard output and says why on standard
// error.
TEST(PxhostCommandLine, EveryCommandFollowsTheExitStatusRule) {
    // Relative names in the rows, such as stereo.wav and o.wav, are looked up in this folder,
    // since it goes to every runPxhost call. The rows share it, so a name meant to be absent, such
    // as missing.wav or none.txt, must not be created here.
    ScratchFolder folder;
    // A directory already holds the name that the --junit row passes, so the report cannot be
    // written there as a file.
    std::filesystem::create_directory(folder.path() / "reports");
    const std::string utilkit = pluginPath("utilkit");
    const std::string matrixdec = pluginPath("matrixdec");
    // Two channels of two frames. The file has to exist so that the rows with --set X1=low and
    // X1=1e39 fail on the value and not on an unreadable input, and so that rendering stereo.wav
    // onto itself names a real input.
    pxtest::writeWav(folder / "stereo.wav", {48000, {{0.0f, 0.5f}, {0.0f, -0.5f}}});
    // One more than 2147483647, the largest 32-bit int, so the text is a well-formed whole number
    // that fails only on range. The stream is a temporary: it closes at the end of this statement,
    // before any row runs the script.
    std::ofstream(folder / "big.script") << "set MS 2147483648\n";
    // Many rows with status 2 name plug-ins and inputs that do not exist, such as "a" or "x.so".
    // They hold only while the command line is checked before any file is opened: render a b c
    // d.wav --bits 12 must complain of --bits with 2, where trying to load "a" first would end in
    // 1.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;  // on standard error
    } cases[] = {
        {{}, 2, "usage: pxhost COMMAND"},
        {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
        {{"rendr"}, 2, "did you mean \"render\"?"},
        {{"help", "frobnicate"}, 2, "unknown command \"frobnicate\""},
        {{"help", "pins", "list"}, 2, "extra argument \"list\""},
        {{"list"}, 2, "missing argument PLUGIN\nusage: pxhost list PLUGIN..."},
        {{"list", "--timeout", "0", matrixdec}, 2, "--timeout wants a whole number from 1"},
        {{"list", "missing.so"}, 1, "missing.so: no such plug-in file"},
        {{"pins", "x.so"}, 2, "missing argument MODULE\nusage: pxhost pins PLUGIN MODULE"},
        {{"pins", "x.so", "0", "extra"}, 2, "extra argument \"extra\""},
        {{"pins", "x.so", "0", "--colour"}, 2, "unknown option --colour"},
        {{"pins", utilkit, "zk_Tack"}, 1, "has no module \"zk_Tack\""},
        {{"render", "a", "b", "c"}, 2, "missing argument OUT"},
        {{"render", "a", "b", "c", "d", "--block"}, 2, "option --block needs a value"},
        {{"render", "a", "b", "c", "d", "--block", "0"}, 2, "--block wants a whole number from 1"},
        {{"render", "a", "b", "c", "d.mp3"}, 2, "\".mp3\" is not a known format"},
        {{"render", "a", "b", "c", "d.wav", "--bits", "12"}, 2, "--bits takes 16, 24 or 32"},
        {{"render", "a", "b", "c", "d.flac", "--bits", "32"}, 2, "FLAC holds at most 24-bit"},
        {{"render", "a", "b", "c", "-", "-t", "mp3"}, 2, "-t takes wav|flac|aiff, not \"mp3\""},
        {{"render", "a", "b", "c", "d.wav", "-t", "wav"}, 2, "-t names the format of \"-\""},
        {{"render", "a", "b", "c", "d.wav", "--dither"}, 2, "--dither is for integer samples"},
        {{"render", matrixdec, "0", "missing.wav", "out.wav"}, 1, "cannot read sound file"},
        {{"render", matrixdec, "0", "stereo.wav", "stereo.wav"}, 2, "is IN stereo.wav"},
        {{"run", "a", "b"}, 2, "missing option --script FILE"},
        {{"run", "a", "b", "c", "--script", "s"}, 2, "extra argument \"c\""},
        {{"run", utilkit, "zk_Tick", "--script", "none.txt"}, 1, "cannot read script none.txt"},
        {{"patch"}, 2, "missing argument PATCH\nusage: pxhost patch"},
        {{"patch", "p.toml", "in.wav", "out.wav", "more.wav"}, 2, "extra argument \"more.wav\""},
        {{"patch", "p.toml", "--block", "0"}, 2, "--block wants a whole number from 1"},
        {{"patch", "missing.toml", "--seconds", "1"}, 1, "cannot read patch missing.toml"},
        {{"validate"}, 2, "missing argument PLUGIN\nusage: pxhost validate"},
        {{"validate", "--skip", "no-such-check", "x.so"}, 2, "--skip names no check"},
        {{"validate", "--junit", "reports", matrixdec}, 2, "--junit: cannot write reports"},
        {{"validate", "--budget", "0", matrixdec}, 2, "--budget wants a whole number from 1"},
        {{"validate", "missing.so"}, 1, "FAILED: nothing was validated"},
        {{"plot", "a", "b", "c.jpg"}, 2, "must be a .svg or .png file"},
        {{"plot", "a", "b"}, 2, "missing argument OUT.svg|OUT.png"},
        {{"plot", matrixdec, "0", "m.svg"}, 1, "plot draws modules with one of each"},
        {{"tone"}, 2, "missing argument OUT"},
        {{"tone", "t.mp3"}, 2, "\".mp3\" is not a known format"},
        {{"tone", "t.ogg", "--bits", "16"}, 2, "has no bit depth to choose"},
        {{"tone", "no/such/folder/t.wav"}, 1, "cannot write no/such/folder/t.wav"},
        {{"tone", "t.wav", "--noize", "pink"},
         2,
         "unknown option --noize\ndid you mean \"--noise\"?\nusage: pxhost tone"},
        {{"tone", "t.wav", "--noise", "blue"}, 2, "--noise takes white or pink, not blue"},
        {{"tone", "t.wav", "--sweep", "20:x"}, 2, "--sweep wants F1:F2"},
        {{"tone", "t.wav", "--sweep", "20:30000"}, 2, "up to 24000 Hz"},
        {{"tone", "t.wav", "--sweep", "20:200", "--frequency", "5"}, 2, "exclude each other"},
        {{"tone", "t.wav", "--level", "3"}, 2, "--level wants a number from -200 to 0"},
        // A value a pin does not take fails (1) in every command; a --set without its = is
        // a command-line error (2).
        {{"render", utilkit, "zk_4Shaping", "stereo.wav", "o.wav", "--set", "X1=low"},
         1,
         "\"low\" is not a value for pin 2 \"X1\""},
        {{"play", utilkit, "zk_4Shaping", "--set", "X1=low"},
         1,
         "\"low\" is not a value for pin 2 \"X1\""},
        {{"play", utilkit, "zk_4Shaping", "--set", "X1"}, 2, "\"X1\" is not PIN=VALUE"},
        {{"play", matrixdec, "0", "--name", std::string(300, 'n')},
         1,
         "the JACK client name is 300 characters long; JACK takes at most"},
        {{"run", utilkit, "zk_Tick", "--script", "big.script"},
         1,
         "\"2147483648\" is out of range for pin 2 \"MS\" (int): it takes a whole number from"},
        {{"render", utilkit, "zk_4Shaping", "stereo.wav", "o.wav", "--set", "X1=1e39"},
         1,
         "\"1e39\" is not a value for pin 2 \"X1\" (float): it takes a finite number"},
        {{"inspect"}, 2, "missing argument FILE"},
        {{"inspect", "a.wav", "b.wav"}, 2, "extra argument \"b.wav\""},
        {{"inspect", "missing.wav"}, 1, "cannot read sound file missing.wav"},
    };
    // Each row is a pxhost run of its own, and the EXPECTs let the remaining rows run after one
    // has failed.
    for (const auto& c : cases) {
        const auto ran = runPxhost(c.args, folder);
        // front() and back() are undefined on an empty vector, so the row without arguments gets
        // its own label. The others show first and last argument: pins x.so 0 extra becomes "pins
        // ... extra".
        const std::string line =
            c.args.empty() ? "pxhost" : c.args.front() + " ... " + c.args.back();
        EXPECT_EQ(ran.status, c.status) << line << ": " << ran.err;
        // validate's report, on standard output, is its result even when it fails.
        const bool report = !c.args.empty() && c.args.front() == "validate" && c.status == 1;
        // The message may stand anywhere in the text, so a row pins only the words it gives. Where
        // it contains a newline, as in "missing argument PLUGIN" followed by the usage, the two
        // lines must also be adjacent. Only the validate row with status 1 is searched on standard
        // output; validate rows with status 2 are ordinary command-line errors.
        EXPECT_NE((report ? ran.out : ran.err).find(c.message), std::string::npos)
            << line << ": " << ran.err;
        EXPECT_TRUE(report || ran.out.empty()) << line << ": " << ran.out;
    }
    // The --junit row was refused, and the refusal must not have replaced or removed the directory
    // it named.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "reports"));
    // The other half of the rule: a command that succeeds returns 0 and leaves standard error
    // empty. What it prints on standard output is not compared here.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"help"}, {"--version"}, {"help", "tone"}}) {
        const auto ran = runPxhost(args, folder);
        EXPECT_EQ(ran.status, 0) << args.back();
        EXPECT_EQ(ran.err, "");
    }
}

// One run lists three plug-ins, so this also covers several PLUGIN arguments in a single call. The
// checks look for pieces of the output, which leaves the order of the plug-ins open.
TEST(PxhostCommandLine, ListShowsEachRegistry) {
    ScratchFolder folder;
    const auto ran = runPxhost(
        {"list", pluginPath("matrixdec"), pluginPath("matrixenc"), pluginPath("utilkit")}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The newline right after "module" is part of the check: "1 modules" would not match.
    EXPECT_NE(ran.out.find("matrixdec.so: 1 module\n"), std::string::npos);
    // The count is asked of the test helper instead of being written here, so a module added to
    // utilkit does not break this line.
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

// The same command is asked for a module by name and by index, as a plain table and as Markdown.
// The plain rows are compared with their padding, so a change of column width shows up here.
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
    // rfind with position 0 can match only at the very start, so this means "begins with". Nothing
    // may come before the table header, because the module guide holds this output as it is,
    // directly after its marker line.
    EXPECT_EQ(shaping.out.rfind("| INDEX | AUDIO PIN | NAME |", 0), 0u);
    // X1 has pin index 2 and audio pin number 2, and its default is shown as the text "-60",
    // quotes included.
    EXPECT_NE(shaping.out.find("| 2 | 2 | X1 | in | float | - | \"-60\" | - | yes |"),
              std::string::npos);
    // A pin with two flags shows both names, with one space between them.
    const auto bools = runPxhost({"pins", pluginPath("utilkit"), "zk_11Bools"}, folder);
    EXPECT_NE(bools.out.find("IO_HOST_FLAG_4 IO_UI_COMMUNICATION"), std::string::npos);
}

// The exit status table settles for a short piece of each message; here the text must also help
// the user on, for example by listing the modules there are to choose from.
TEST(PxhostCommandLine, ErrorsNameWhatIsWrong) {
    ScratchFolder folder;
    // This file exists but cannot be loaded as a library, so it gets a different message from a
    // path where there is no file.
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
    // matrixdec has one module, at index 0, so "1" is the first index past the end. It gets the
    // same answer as the misspelt name zk_Tack, the list of modules.
    for (const auto& c : cases) {
        const auto ran = runPxhost(c.args, folder);
        EXPECT_EQ(ran.status, 1) << c.message;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        EXPECT_TRUE(ran.out.empty()) << "a failing command prints no partial result: " << ran.out;
    }
}

// Name, id and index must lead to the same module, and the output opens with its name whichever
// one was given.
TEST(PxhostCommandLine, ModuleIsNamedByNameIdOrIndex) {
    ScratchFolder folder;
    for (const char* name : {"zk_PeakHold", "zkPeakHold", "3"}) {
        const auto ran = runPxhost({"pins", pluginPath("utilkit"), name}, folder);
        EXPECT_EQ(ran.status, 0) << name << ": " << ran.err;
        EXPECT_EQ(ran.out.rfind("zk_PeakHold (module 3 of", 0), 0u) << name;
    }
}

// A range that starts below zero also checks that "-7" is taken as the value of --from and not as
// another option.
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
    // The relative OUT landed in the scratch folder, and the run left no other file beside it.
    EXPECT_EQ(folder.files(), std::vector<std::string>{"curve.svg"});
}

// The arguments are well formed, and only the loaded plug-in tells how many audio pins the module
// has, so the status is 1 and not 2.
TEST(PxhostCommandLine, PlotWantsOneInputAndOneOutput) {
    ScratchFolder folder;
    const auto ran = runPxhost({"plot", pluginPath("matrixdec"), "0", "m.svg"}, folder);
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("has 2 audio inputs and 2 audio outputs; plot draws modules with one "
                           "of each"),
              std::string::npos)
        << ran.err;
    // The refusal comes without leaving an empty or partial m.svg behind.
    EXPECT_TRUE(folder.files().empty());
}

}  // namespace
