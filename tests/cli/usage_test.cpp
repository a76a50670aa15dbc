// What every command-line tool offers: --help, --version, -q/-v, plug-ins by bare name,
// "did you mean", values a user cannot have meant, and inspect's view of a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <regex>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

// The help test below goes through this list, so a command missing here has its help unchecked.
// Each name is pasted unescaped into a regular expression there, which holds while names are plain
// letters.
const std::vector<std::string> kCommands{"list",     "pins", "render", "run",    "patch",
                                         "validate", "plot", "tone",   "inspect"};

// The text with every run of blanks and line breaks made one space.
std::string oneLine(const std::string& text) {
    // Blanks at either end shrink to one space but are not removed: "a\n   b " becomes "a b ". The
    // synopsis search below looks for a space on both sides of its text.
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

TEST(PxhostUsage, EachCommandsUsageIsTheSameEverywhere) {
    ScratchFolder folder;
    // Flattened because the overall usage may wrap and indent a synopsis differently from the
    // command's own help; only the words have to agree.
    const std::string overview = oneLine(runPxhost({"help"}, folder).out);
    for (const std::string& command : kCommands) {
        const auto help = runPxhost({command, "--help"}, folder);
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_EQ(runPxhost({"help", command}, folder).out, help.out) << command;
        EXPECT_NE(help.out.find("\nexample:\n  pxhost " + command + " "), std::string::npos)
            << help.out;
        // The match holds iterators into help.out, so it must be read while `help` is alive and
        // unchanged.
        std::smatch synopsis;
        // `[^]` matches line breaks too, where `.` would stop at the first, so a synopsis of
        // several lines is captured whole. The lazy `*?` ends it at the first blank line instead
        // of the last.
        ASSERT_TRUE(std::regex_search(help.out, synopsis,
                                      std::regex("^usage: pxhost (" + command + "[^]*?)\n\n")))
            << help.out;
        const std::string line = oneLine(synopsis[1]);
        // The added spaces make the synopsis begin and end on whole words in the overall usage.
        EXPECT_NE(overview.find(" " + line + " "), std::string::npos)
            << command << ": the overall usage has a different synopsis";
    }
    // No x.so exists in the scratch folder, so the option has to be refused before the plug-in is
    // looked for. A wrong command line exits with 2, while a name or value that turns out not to
    // fit, as in the later tests, exits with 1.
    const auto wrong = runPxhost({"pins", "x.so", "0", "--colour"}, folder);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("unknown option --colour\nusage: pxhost pins PLUGIN MODULE"),
              std::string::npos)
        << wrong.err;
}

// Each option is explained with its default, in the command's own help.
TEST(PxhostUsage, HelpExplainsEachOptionWithItsDefault) {
    ScratchFolder folder;
    const auto render = runPxhost({"help", "render"}, folder);
    EXPECT_TRUE(std::regex_search(
        render.out, std::regex("\n  --block N +the host's block size, 1 to 1048576 frames "
                               "\\(default 512\\)\n")))
        << render.out;
    // The line break straight after the choices means that this option's line ends there, with no
    // default on it.
    EXPECT_TRUE(std::regex_search(render.out, std::regex("\n  -t, --type wav\\|flac\\|aiff\n")));
    const auto validate = runPxhost({"help", "validate"}, folder);
    EXPECT_NE(validate.out.find("(default 60)"), std::string::npos) << validate.out;
    EXPECT_NE(runPxhost({"help", "list"}, folder).out.find("(default 10)"), std::string::npos);
}

TEST(PxhostUsage, VersionAndVerbosity) {
    ScratchFolder folder;
    const auto version = runPxhost({"--version"}, folder);
    EXPECT_EQ(version.status, 0);
    // regex_match has to cover the whole output, so any extra line or word fails the test.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("pxhost [0-9A-Za-z.+-]+\n")))
        << version.out;

    ASSERT_EQ(runPxhost({"tone", "in.wav", "--seconds", "0.01"}, folder).status, 0);
    const std::vector<std::string> render{"render", pluginPath("matrixenc"), "0", "in.wav",
                                          "out.wav"};
    std::vector<std::string> quiet = render;
    // The flag goes before the command here, while -v below goes after the arguments: the two runs
    // together cover both places.
    quiet.insert(quiet.begin(), "-q");
    const auto silent = runPxhost(quiet, folder);
    EXPECT_EQ(silent.status, 0) << silent.err;
    // Joined so that a single byte on either stream fails.
    EXPECT_EQ(silent.out + silent.err, "");
    std::vector<std::string> verbose = render;
    verbose.push_back("-v");
    const auto detailed = runPxhost(verbose, folder);
    EXPECT_NE(detailed.out.find("  read as WAV (Microsoft), 32 bit float, written as 32-bit float "
                                "WAV\n"),
              std::string::npos)
        << detailed.out;
}

// Sets an environment variable for the length of a test.
class ScopedVariable {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; string literals
    // do. The old value is copied before the change, since setenv or unsetenv may invalidate what
    // getenv returned.
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        // Null removes the variable while "" sets it to empty, two cases the plug-in path test
        // tells apart.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Runs as well when a failed ASSERT leaves the test early, so later tests in this process see
    // the environment as it was.
    ~ScopedVariable() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    const char* m_name;
    // Empty means the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> m_old;
};

TEST(PxhostUsage, PluginsByBareNameThroughThePluginPath) {
    ScratchFolder folder;
    const std::string plugins = std::filesystem::path(pluginPath("utilkit")).parent_path().string();
    const struct {
        const char* path;  // PX_PLUGIN_PATH, or null for the default
        const char* name;
        bool found;
    } cases[] = {
        {nullptr, "utilkit", true},  // the build's plug-in folder
        {nullptr, "utilkit.so", true},
        {"", "utilkit", true},  // empty: as if unset
        {"/no/such/folder:", "utilkit", false},
    };
    for (const auto& c : cases) {
        // pxhost is forked from this process and inherits the variable. It is restored at the end
        // of each round, before the next case reads the old value.
        const ScopedVariable variable("PX_PLUGIN_PATH", c.path);
        const auto ran = runPxhost({"pins", c.name, "zk_Tick"}, folder);
        EXPECT_EQ(ran.status, c.found ? 0 : 1) << c.name << ran.err;
        if (!c.found) {
            EXPECT_NE(ran.err.find("utilkit: no such plug-in file here or in the folders of "
                                   "PX_PLUGIN_PATH"),
                      std::string::npos)
                << ran.err;
        }
    }
    // A folder that does not exist must not end the search: matrixdec is found in the second
    // entry. The joined string is a temporary, which is enough because setenv copies its value.
    const ScopedVariable variable("PX_PLUGIN_PATH", ("/no/such/folder:" + plugins).c_str());
    EXPECT_EQ(runPxhost({"pins", "matrixdec", "0"}, folder).status, 0);
}

// An installed kit: PREFIX/bin/pxhost finds PREFIX/lib/px-sdk2/plugins by default.
TEST(PxhostUsage, AnInstalledPxhostFindsTheKitsPlugins) {
    ScratchFolder folder;
    const std::filesystem::path kit = folder / "kit";
    std::filesystem::create_directories(kit / "bin");
    std::filesystem::create_directories(kit / "lib/px-sdk2/plugins");
    // A real copy, so that the running program's own location is inside the kit and not in the
    // build.
    std::filesystem::copy_file(PXHOST_PATH, kit / "bin/pxhost");
    std::filesystem::copy_file(pluginPath("utilkit"), kit / "lib/px-sdk2/plugins/utilkit.so");
    const ScopedVariable variable("PX_PLUGIN_PATH", nullptr);
    // Through the shell because runPxhost would start the built program instead of the copy. The
    // relative path works since the command runs in the scratch folder.
    const auto ran = runShell("kit/bin/pxhost pins utilkit zk_Tick", folder);
    EXPECT_EQ(ran.status, 0) << ran.err;
}

TEST(PxhostUsage, NearMissesGetADidYouMean) {
    ScratchFolder folder;
    // A real input file, so that the render cases cannot fail for want of one.
    pxtest::writeWav(folder / "mono.wav", {48000, {{0.0f, 0.5f}}});
    const struct {
        std::vector<std::string> args;
        const char* suggestion;  // null: no suggestion
    } cases[] = {
        {{"pins", "utilkit", "zk_tick"}, "zk_Tick"},
        {{"pins", "utilkit", "zk_Tik"}, "zk_Tick"},
        {{"pins", "utilkit", "zkPeakHld"}, "zkPeakHold"},
        {{"pins", "utilkit", "chorus"}, nullptr},
        {{"render", "utilkit", "zk_4Shaping", "mono.wav", "out.wav", "--set", "x1=1"}, "X1"},
        {{"render", "utilkit", "zk_4Shaping", "mono.wav", "out.wav", "--set", "INPT=1"}, "INPUT"},
        // X1 ... X5 are all as close: no single suggestion.
        {{"render", "utilkit", "zk_4Shaping", "mono.wav", "out.wav", "--set", "X9=1"}, nullptr},
    };
    for (const auto& c : cases) {
        const auto ran = runPxhost(c.args, folder);
        EXPECT_EQ(ran.status, 1) << c.args.back();
        if (c.suggestion) {
            // The line breaks on both sides require the suggestion to stand on a line of its own,
            // with exactly this one name.
            EXPECT_NE(ran.err.find(std::string("\ndid you mean \"") + c.suggestion + "\"?\n"),
                      std::string::npos)
                << ran.err;
        } else {
            EXPECT_EQ(ran.err.find("did you mean"), std::string::npos) << ran.err;
        }
    }
}

TEST(PxhostUsage, ValuesAUserCannotHaveMeantAreRefused) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "mono.wav", {48000, {{0.0f, 0.5f}}});
    // The largest float is about 3.4028e38, so 1e39 and -3.5e38 are finite as doubles but beyond a
    // float on either side.
    for (const char* value : {"nan", "inf", "-inf", "1e39", "-3.5e38"}) {
        const auto ran = runPxhost({"render", "utilkit", "zk_4Shaping", "mono.wav", "out.wav",
                                    "--set", std::string("X1=") + value},
                                   folder);
        EXPECT_EQ(ran.status, 1) << value;
        EXPECT_NE(ran.err.find("\"" + std::string(value) +
                               "\" is not a value for pin 2 \"X1\" (float): it takes a finite "
                               "number within a float's range"),
                  std::string::npos)
            << ran.err;
    }
    // Scripts take the same values as --set: enum labels in any letter case, never a
    // number outside the choices, never a non-finite float.
    const struct {
        const char* script;
        bool accepted;
    } scripts[] = {
        {"init\nset 3 on\n", true}, {"init\nset 3 On\n", true},  {"init\nset 3 1\n", true},
        {"init\nset 3 2\n", false}, {"init\nset 3 -1\n", false}, {"set MS nan\n", false},
    };
    for (const auto& s : scripts) {
        // Each write replaces the previous script, and the file is closed before pxhost starts to
        // read it.
        folder.write("script.txt", s.script);
        const auto ran = runPxhost({"run", "utilkit", "zk_Tick", "--script", "script.txt"}, folder);
        EXPECT_EQ(ran.status, s.accepted ? 0 : 1) << s.script << ran.err;
    }
}

TEST(PxhostUsage, ScriptsThatCannotBeReadGiveTheSystemsReason) {
    ScratchFolder folder;
    // On Linux a directory can be opened for reading and fails only at the first read, so this
    // case needs the reason from the read, while the missing file needs it from the open.
    std::filesystem::create_directory(folder.path() / "scripts");
    for (const auto& [script, reason] : {std::pair{"scripts", "Is a directory"},
                                         std::pair{"none.txt", "No such file or directory"}}) {
        const auto ran = runPxhost({"run", "utilkit", "zk_Tick", "--script", script}, folder);
        EXPECT_EQ(ran.status, 1);
        // Compared whole, so standard error may hold this one line and nothing else.
        EXPECT_EQ(ran.err,
                  std::string("pxhost run: cannot read script ") + script + ": " + reason + "\n");
    }
}

TEST(PxhostUsage, InspectShowsTheEncodingAndCountsNonFiniteSamples) {
    ScratchFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The inner lists are channels, not frames. writeWav stores 32-bit floats, which can hold NaN
    // and infinities; integer samples could not.
    pxtest::writeWav(folder / "odd.wav",
                     {48000, {{0.25f, nan, -inf, nan}, {inf, -0.5f, 0.0f, 1.0f}}});
    const auto ran = runPxhost({"inspect", "odd.wav", "--frames", "0"}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("odd.wav: 4 frames, 2 channels, 48000 Hz, WAV (Microsoft), 32 bit "
                           "float, 32 bits\n"),
              std::string::npos)
        << ran.out;
    // Peaks are taken over the finite samples: 0.25 is the only one in the first channel, and the
    // second has -0.5, 0 and 1, giving 1.
    EXPECT_TRUE(std::regex_search(ran.out, std::regex("\n  peak +0\\.25 +1\n")));
    EXPECT_TRUE(std::regex_search(ran.out, std::regex("\n  NaN +2 +0\n")));
    // Either sign counts: -inf in the first channel, +inf in the second.
    EXPECT_TRUE(std::regex_search(ran.out, std::regex("\n  infinite +1 +1\n")));
    ASSERT_EQ(runPxhost({"tone", "tone.flac", "--bits", "16", "--seconds", "0.01"}, folder).status,
              0);
    EXPECT_NE(runPxhost({"inspect", "tone.flac"}, folder).out.find("Signed 16 bit PCM, 16 bits"),
              std::string::npos);
}

}  // namespace
