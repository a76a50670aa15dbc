// Every file pxhost writes depends on its samples alone: the same command gives the same
// bytes on every run, in every format and bit depth. libsndfile would otherwise put the time
// of writing into float WAV and AIFF files (their PEAK chunk) and a random serial number
// into Ogg files.
#include <gtest/gtest.h>

#include "pxhost_runner.h"

namespace {

using pxtest::runPxhost;
using pxtest::ScratchFolder;

// No chunk that carries a time may be in the file, whatever the clock says.
bool hasTimedChunk(const std::string& bytes) { return bytes.find("PEAK") != std::string::npos; }

TEST(PxhostReproducibleFiles, EveryFormatAndDepthGivesTheSameBytesTwice) {
    const struct {
        const char* name;
        std::vector<std::string> bits;  // "" for the format's default
    } formats[] = {
        {"tone.wav", {"", "16", "24", "32"}},
        {"tone.aiff", {"", "16", "24", "32"}},
        {"tone.flac", {"", "16", "24"}},
        {"tone.ogg", {""}},
    };
    ScratchFolder folder;
    for (const auto& format : formats) {
        for (const std::string& bits : format.bits) {
            SCOPED_TRACE(std::string(format.name) + " " + bits);
            std::string written[2];
            for (std::string& bytes : written) {
                std::vector<std::string> args{"tone", format.name, "--seconds", "0.2"};
                if (!bits.empty()) {
                    args.insert(args.end(), {"--bits", bits});
                }
                ASSERT_EQ(runPxhost(args, folder).status, 0);
                bytes = pxtest::readFile(folder / format.name);
            }
            EXPECT_EQ(written[0], written[1]);
            EXPECT_FALSE(hasTimedChunk(written[0]));
        }
    }
}

// render and patch write through the same writer; float AIFF from render, as a user
// comparing checksums would.
TEST(PxhostReproducibleFiles, RenderToFloatAiffGivesTheSameBytesTwice) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav",
                     {48000, {std::vector<float>(4800, 0.25f), std::vector<float>(4800, -0.5f)}});
    std::string written[2];
    for (std::string& bytes : written) {
        ASSERT_EQ(runPxhost({"render", pxtest::pluginPath("matrixdec"), "0", "in.wav", "out.aiff"},
                            folder)
                      .status,
                  0);
        bytes = pxtest::readFile(folder / "out.aiff");
    }
    EXPECT_EQ(written[0], written[1]);
    EXPECT_FALSE(hasTimedChunk(written[0]));
}

}  // namespace
