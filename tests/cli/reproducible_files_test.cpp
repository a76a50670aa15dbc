// Every file pxhost writes depends on its samples alone: the same command, run a second
// later by pxhost's clock, gives the same bytes, in every format and bit depth. libsndfile
// would otherwise put the time of writing into float WAV and AIFF files (their PEAK chunk)
// and a random serial number into Ogg files.
#include <gtest/gtest.h>

#include <algorithm>

#include "pxhost_runner.h"

namespace {

using pxtest::ScratchFolder;

// No chunk that carries a time may be in the file, whatever the clock says.
bool hasTimedChunk(const std::string& bytes) { return bytes.find("PEAK") != std::string::npos; }

// Where two files' bytes first differ; "none" when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    return a == b ? "none" : "byte " + std::to_string(at);
}

// Runs pxhost with ARGS, its wall clock `seconds` ahead (tests/fixtures/time_shift.cpp),
// and answers the bytes of OUT.
std::string writtenLater(int seconds, const std::string& args, const std::string& out,
                         const ScratchFolder& folder) {
    const pxtest::Ran ran = pxtest::runShell(
        "PX_TIME_SHIFT=" + std::to_string(seconds) + " LD_PRELOAD=" + PX_FIXTURE_DIR +
            "/time_shift.so"
            // A sanitizer's runtime otherwise insists on coming first.
            " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \"$PXHOST\" " +
            args,
        folder);
    EXPECT_EQ(ran.status, 0) << args << ": " << ran.err;
    return pxtest::readFile(folder / out);
}

TEST(PxhostReproducibleFiles, EveryFormatAndDepthGivesTheSameBytesASecondLater) {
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
            const std::string args = std::string("tone ") + format.name + " --seconds 0.2" +
                                     (bits.empty() ? "" : " --bits " + bits);
            const std::string first = writtenLater(0, args, format.name, folder);
            EXPECT_EQ(firstDifference(writtenLater(1, args, format.name, folder), first), "none");
            EXPECT_FALSE(hasTimedChunk(first));
        }
    }
}

// render and patch write through the same writer; float AIFF from render, as a user
// comparing checksums would.
TEST(PxhostReproducibleFiles, RenderToFloatAiffGivesTheSameBytesASecondLater) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav",
                     {48000, {std::vector<float>(4800, 0.25f), std::vector<float>(4800, -0.5f)}});
    const std::string args = "render " + pxtest::pluginPath("matrixdec") + " 0 in.wav out.aiff";
    const std::string first = writtenLater(0, args, "out.aiff", folder);
    EXPECT_EQ(firstDifference(writtenLater(1, args, "out.aiff", folder), first), "none");
    EXPECT_FALSE(hasTimedChunk(first));
}

}  // namespace
