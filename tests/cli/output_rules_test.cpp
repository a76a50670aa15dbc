// No command writes over a file it reads, nor one output over another, whatever name the
// command line gives it: the same path spelt another way, an absolute path, a hard link or
// a symbolic link, or a plug-in a shell pattern put after an option. Each is refused as a
// usage error (status 2) naming both files, before anything is written, so every file
// keeps the bytes it had. And what a command prints is written, or the command fails: a
// full disk under standard output is status 1 with one line, never a success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::runShell;
using pxtest::ScratchFolder;

struct Clash {
    std::vector<std::string> args;
    std::string kept;                // the file that must keep its bytes
    std::vector<std::string> named;  // what the message must name
};

TEST(PxhostOutputRules, AnOutputThatIsAFileTheCommandUsesIsRefusedBeforeWriting) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav",
                     {48000, {std::vector<float>(480, 0.25f), std::vector<float>(480, -0.5f)}});
    ASSERT_EQ(link((folder / "in.wav").c_str(), (folder / "hard.wav").c_str()), 0);
    std::filesystem::create_symlink("in.wav", folder / "soft.wav");
    std::filesystem::copy_file(pxtest::pluginPath("matrixdec"), folder / "a.so");
    std::filesystem::copy_file(pxtest::pluginPath("matrixdec"), folder / "b.so");
    std::filesystem::create_symlink("a.so", folder / "curve.svg");
    folder.write("chain.toml",
                 "[modules.dec]\nplugin = \"a.so\"\nmodule = 0\n\n[wires]\naudio = [\"in.0 -> "
                 "dec.Mid\", \"in.1 -> dec.Side\", \"dec.Left -> out.0\", \"dec.Right -> "
                 "out.1\"]\n");
    folder.write("script.txt", "0 Mid 0\n");
    const std::string absolute_in = folder / "in.wav";
    const Clash clashes[] = {
        {{"render", "a.so", "0", "in.wav", "./in.wav"}, "in.wav", {"OUT ./in.wav", "IN in.wav"}},
        {{"render", "a.so", "0", "in.wav", absolute_in}, "in.wav", {"IN in.wav"}},
        {{"render", "a.so", "0", "in.wav", "hard.wav"}, "in.wav", {"OUT hard.wav", "IN in.wav"}},
        {{"render", "a.so", "0", "in.wav", "soft.wav"}, "in.wav", {"OUT soft.wav", "IN in.wav"}},
        {{"render", "a.so", "0", "in.wav", "a.so"}, "a.so", {"OUT a.so", "a.so"}},
        {{"patch", "chain.toml", "in.wav", "hard.wav"}, "in.wav", {"OUT hard.wav", "IN in.wav"}},
        {{"patch", "chain.toml", "in.wav", "chain.toml"},
         "chain.toml",
         {"OUT chain.toml", "PATCH chain.toml"}},
        {{"patch", "chain.toml", "in.wav", "script.txt", "--script", "script.txt"},
         "script.txt",
         {"OUT script.txt", "--script script.txt"}},
        {{"patch", "chain.toml", "in.wav", "./a.so"}, "a.so", {"OUT ./a.so", "a.so"}},
        {{"validate", "--quick", "--junit", "a.so", "b.so"}, "a.so", {"--junit a.so", "b.so"}},
        {{"validate", "--quick", "--junit", "b.so", "b.so"}, "b.so", {"--junit b.so"}},
        {{"plot", "a.so", "0", "curve.svg"}, "a.so", {"OUT curve.svg", "a.so"}},
    };
    for (const Clash& clash : clashes) {
        std::string line;
        for (const std::string& word : clash.args) {
            line += " " + word;
        }
        SCOPED_TRACE(line);
        const std::vector<std::string> before = folder.files();
        const std::string bytes = pxtest::readFile(folder / clash.kept);
        const pxtest::Ran ran = runPxhost(clash.args, folder);
        EXPECT_EQ(ran.status, 2);
        for (const std::string& name : clash.named) {
            EXPECT_NE(ran.err.find(name), std::string::npos) << name << " in " << ran.err;
        }
        EXPECT_EQ(pxtest::readFile(folder / clash.kept), bytes);
        EXPECT_EQ(folder.files().size(), before.size()) << "a file was left behind";
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "soft.wav"));
    }
}

TEST(PxhostOutputRules, StandardOutputThatCannotBeWrittenFailsTheCommand) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", {48000, {std::vector<float>(480, 0.25f)}});
    folder.write("tick.txt", "at 100\n");
    folder.write("gain.toml", "[modules.g]\nplugin = \"" + pluginPath("example") +
                                  "\"\nmodule = 0\n\n[wires]\naudio = [\"in.0 -> g.Input\", "
                                  "\"g.Output -> out.0\"]\n");
    const std::string example = pluginPath("example");
    const std::string commands[] = {
        "--version",
        "help list",
        "list " + example,
        "pins " + example + " 0",
        "inspect in.wav",
        "validate --quick --only registry-dense " + example,
        "validate --quick --json --only registry-dense " + example,
        "run " + pluginPath("utilkit") + " zk_Tick --script tick.txt",
        "render " + example + " 0 in.wav out.wav",
        "patch gain.toml in.wav out.wav",
        "tone tone.wav --seconds 0.01",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const pxtest::Ran ran = runShell("\"$PXHOST\" " + command + " > /dev/full", folder);
        EXPECT_EQ(ran.status, 1);
        EXPECT_NE(ran.err.find("cannot write standard output: No space left on device\n"),
                  std::string::npos)
            << ran.err;
    }
}

}  // namespace

namespace {

// What a run leaves is what it says: a non-finite sample named at its frame in the file,
// beyond the first stretch the file is written in; an output file with the permissions
// any program's new file gets (0666 less the umask), not the temporary file's own.
TEST(PxhostOutputRules, OutputFilesTellTheirFramesAndTakeTheUmask) {
    ScratchFolder folder;
    constexpr size_t kFrames = 80000;
    constexpr size_t kNanAt = 70000;  // past the first stretch of 65536 frames
    std::vector<float> samples(kFrames, 0.25f);
    samples[kNanAt] = std::nanf("");
    pxtest::writeWav(folder / "in.wav", {48000, {samples}});
    const pxtest::Ran ran = runShell(
        "umask 027 && \"$PXHOST\" render " + pluginPath("example") + " 0 in.wav out.wav", folder);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find("is NaN at frame 70000;"), std::string::npos) << ran.err;
    struct stat status {};
    ASSERT_EQ(stat((folder / "out.wav").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

}  // namespace
