// The output is never the input, whatever name OUT gives it: the same path spelt another
// way, an absolute path, a hard link or a symbolic link. Each is refused with status 1
// before anything is written, so the input's bytes are still those it had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "pxhost_runner.h"

namespace {

using pxtest::runPxhost;
using pxtest::ScratchFolder;

TEST(PxhostOutputRules, OutputNamingTheInputAnyWayIsRefusedBeforeWriting) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav",
                     {48000, {std::vector<float>(480, 0.25f), std::vector<float>(480, -0.5f)}});
    const std::string bytes = pxtest::readFile(folder / "in.wav");
    ASSERT_EQ(link((folder / "in.wav").c_str(), (folder / "hard.wav").c_str()), 0);
    std::filesystem::create_symlink("in.wav", folder / "soft.wav");
    folder.write(
        "chain.toml",
        "[modules.dec]\nplugin = \"" + pxtest::pluginPath("matrixdec") +
            "\"\nmodule = 0\n\n[wires]\naudio = [\"in.0 -> dec.Mid\", \"in.1 -> dec.Side\", "
            "\"dec.Left -> out.0\", \"dec.Right -> out.1\"]\n");
    const std::string plugin = pxtest::pluginPath("matrixdec");
    for (const std::string& out : {std::string("./in.wav"), folder / "in.wav",
                                   std::string("hard.wav"), std::string("soft.wav")}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"render", plugin, "0", "in.wav", out},
              std::vector<std::string>{"patch", "chain.toml", "in.wav", out}}) {
            SCOPED_TRACE(args[0] + " OUT " + out);
            const pxtest::Ran ran = runPxhost(args, folder);
            EXPECT_EQ(ran.status, 1);
            EXPECT_NE(ran.err.find("is the input file"), std::string::npos) << ran.err;
            EXPECT_EQ(pxtest::readFile(folder / "in.wav"), bytes);
            EXPECT_TRUE(std::filesystem::is_symlink(folder / "soft.wav"));
        }
    }
}

}  // namespace
