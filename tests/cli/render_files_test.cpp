// pxhost render as a file tool: long files in stretches, output formats, standard output,
// full disks, memory exhaustion, interruptions, truncated input and non-finite output.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <limits>
#include <regex>

#include "pxhost_runner.h"

#if defined(__SANITIZE_ADDRESS__)
// Either branch sets the same macro, and MemoryExhaustionIsAClearError skips itself when it is
// defined.
#define PX_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits on a line of its own because a preprocessor without __has_feature could
// not parse it in the #elif above.
#define PX_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

using pxtest::pluginPath;
using pxtest::readWav;
using pxtest::runPxhost;
using pxtest::runShell;
using pxtest::ScratchFolder;
using pxtest::Signal;

// Two channels that differ everywhere.
Signal stereoSignal(size_t frames) {
    // The peaks of 0.7 and 0.2 add up to at most 0.9, so neither the sum nor the difference that
    // matrixdec makes of the two channels goes beyond full scale. Integer outputs of this signal
    // therefore do not clip unless a test scales it up first.
    Signal signal{48000, {std::vector<float>(frames), std::vector<float>(frames)}};
    for (size_t f = 0; f < frames; ++f) {
        signal.channels[0][f] = static_cast<float>(0.7 * std::sin(0.013 * static_cast<double>(f)));
        signal.channels[1][f] = static_cast<float>(0.2 * std::cos(0.051 * static_cast<double>(f)));
    }
    return signal;
}

// Answers libsndfile's format word, container and sample type together, or 0 when the file cannot
// be opened. No valid format is 0, so an absent or unreadable output fails the caller's comparison
// without a check of its own.
int formatOf(const std::string& path) {
    // libsndfile wants the format field zero when it opens a file for reading, hence the braces.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return 0;
    }
    sf_close(file);
    return info.format;
}

// Checks that the first output is the sum and the second the difference of the two inputs, which
// must be stereo. A failed ASSERT here returns from this helper alone; the calling test carries
// on.
void expectDecoded(const Signal& in, const Signal& out, const std::string& what) {
    ASSERT_EQ(out.channels.size(), 2u) << what;
    ASSERT_EQ(out.channels[0].size(), in.channels[0].size()) << what;
    for (size_t f = 0; f < in.channels[0].size(); ++f) {
        // Exact equality holds because a float file stores the samples unrounded and the test adds
        // them in the same float precision. An integer or lossy output would not pass here.
        ASSERT_EQ(out.channels[0][f], in.channels[0][f] + in.channels[1][f]) << what << " " << f;
        ASSERT_EQ(out.channels[1][f], in.channels[0][f] - in.channels[1][f]) << what << " " << f;
    }
}

// Longer than the stretches render reads at a time, with blocks that do and do not divide
// them: the same samples and the same report.
TEST(PxhostRenderFiles, LongFileStreamsThroughWithEveryBlockSize) {
    ScratchFolder folder;
    // 70001 leaves a short last block for each size below: 1 frame after blocks of 7, 1001 after
    // 23 blocks of 3000, and 4465 after one block of 65536.
    constexpr size_t kFrames = 70001;
    const Signal in = stereoSignal(kFrames);
    pxtest::writeWav(folder / "in.wav", in);
    for (const std::string block : {"7", "3000", "65536"}) {
        const auto ran = runPxhost(
            {"render", pluginPath("matrixdec"), "0", "in.wav", "out.wav", "--block", block},
            folder);
        // Stopping here matters: out.wav from the preceding block size would still be in the
        // folder and could be compared in place of the failed run's output.
        ASSERT_EQ(ran.status, 0) << ran.err;
        EXPECT_TRUE(ran.err.empty()) << "no progress line when standard error is a file";
        EXPECT_NE(ran.out.find("70001 frames at 48000 Hz in blocks of " + block),
                  std::string::npos);
        // The end position is the file's frame count and not a whole number of blocks: with blocks
        // of 3000 a rounded figure would be 72000. The line is therefore the same for the three
        // sizes.
        EXPECT_NE(
            ran.out.find("output Left: run at sample 0, run at sample 0, run at sample 70001, "
                         "stop at sample 70001\n"),
            std::string::npos)
            << ran.out;
        expectDecoded(in, readWav(folder / "out.wav"), "block " + block);
    }
}

TEST(PxhostRenderFiles, FormatFollowsTheExtension) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(1000));
    const struct {
        const char* name;
        // Arguments put after the output name. An empty list leaves the depth to the format: float
        // for WAV and AIFF, 24 bits for FLAC.
        std::vector<std::string> bits;
        // Compared as a whole word, so container and sample type must both match.
        int format;
    } cases[] = {
        {"out.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"out.wav", {"--bits", "16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"out.wav", {"--bits", "32"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"out.flac", {"--bits", "16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"OUT.AIFF", {"--bits", "24"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"out.aif", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    };
    // OUT.AIFF and out.aif show that the extension is matched without regard to case and that the
    // short spelling is taken as well.
    for (const auto& c : cases) {
        std::vector<std::string> args{"render", pluginPath("matrixdec"), "0", "in.wav", c.name};
        args.insert(args.end(), c.bits.begin(), c.bits.end());
        const auto ran = runPxhost(args, folder);
        ASSERT_EQ(ran.status, 0) << c.name << ran.err;
        EXPECT_EQ(formatOf(folder / c.name), c.format) << c.name;
        // The length is checked for Ogg Vorbis too, whose samples are lossy but whose frame count
        // has to be exact.
        EXPECT_EQ(readWav(folder / c.name).channels.at(0).size(), 1000u) << c.name;
        // Several cases write out.wav. Removing it keeps a later case from passing on the file an
        // earlier one left.
        std::filesystem::remove(folder / c.name);
    }
}

TEST(PxhostRenderFiles, FormatsThatCannotBeWrittenAreRefused) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(100));
    const struct {
        // The output name followed by any options, appended to the command as they stand.
        std::vector<std::string> out;
        // These requests are refused with status 2, whereas renders that fail underway, on a full
        // disk for instance, end with 1 in the tests below.
        int status;
        const char* message;
    } cases[] = {
        {{"out.mp3"},
         2,
         "cannot write out.mp3: \".mp3\" is not a known format; the known ones are .wav, .flac, "
         ".ogg, .aiff"},
        {{"out"}, 2, "cannot write out: it has no extension; the known ones are .wav"},
        {{"out.flac", "--bits", "32"}, 2, "FLAC holds at most 24-bit samples, not 32"},
        {{"out.ogg", "--bits", "16"}, 2, "Ogg Vorbis has no bit depth to choose"},
        {{"out.wav", "--bits", "20"}, 2, "--bits takes 16, 24 or 32, not 20"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"render", pluginPath("matrixdec"), "0", "in.wav"};
        args.insert(args.end(), c.out.begin(), c.out.end());
        const auto ran = runPxhost(args, folder);
        EXPECT_EQ(ran.status, c.status) << c.message;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        // The one file is in.wav: a refused format may leave neither an output nor a temporary
        // file behind.
        EXPECT_EQ(folder.files().size(), 1u) << c.message;
    }
}

TEST(PxhostRenderFiles, DashWritesTheSoundToStandardOutput) {
    ScratchFolder folder;
    const Signal in = stereoSignal(5000);
    pxtest::writeWav(folder / "in.wav", in);
    const auto ran = runPxhost({"render", pluginPath("matrixdec"), "0", "in.wav", "-"}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find("rendered in.wav through"), std::string::npos)
        << "the report goes to standard error";
    // Standard output holds the bytes of a WAV file here, so one line of report mixed into it
    // would spoil the sound. Saving it to a file lets readWav check it like any other output.
    folder.write("piped.wav", ran.out);
    expectDecoded(in, readWav(folder / "piped.wav"), "standard output");
    // Through a pipe too, which cannot be rewound to complete the header.
    const auto piped = runShell(
        "\"$PXHOST\" -q render " + pluginPath("matrixdec") + " 0 in.wav - | cat > cat.wav", folder);
    // Without pipefail a pipeline's status is that of its last command, here cat. A render that
    // failed would show up in the comparison below, not in this status.
    ASSERT_EQ(piped.status, 0) << piped.err;
    expectDecoded(in, readWav(folder / "cat.wav"), "pipe");
}

TEST(PxhostRenderFiles, FullDiskFailsWithTheSystemsReasonAndLeavesNothing) {
    ScratchFolder folder;
    // The output needs 20000 frames x 2 channels x 4 bytes = 160000 bytes, well past the 16 blocks
    // allowed below, which come to 16 KB at most.
    pxtest::writeWav(folder / "in.wav", stereoSignal(20000));
    // Ends in a space so that each run can append its own output name.
    const std::string render = "\"$PXHOST\" render " + pluginPath("matrixdec") + " 0 in.wav ";
    // A file size limit of a few kilobytes stands in for a full disk.
    const auto limited = runShell("ulimit -f 16; " + render + "out.wav", folder);
    // Crossing the limit raises SIGXFSZ, which by default kills the process. Status 1 with a
    // message needs that signal kept from doing so, so that the write fails with an error instead.
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.err.find("pxhost render: cannot write out.wav: File too large\n"),
              std::string::npos)
        << limited.err;
    EXPECT_EQ(folder.files(), std::vector<std::string>{"in.wav"});
    // On Linux /dev/full accepts being opened and then fails each write with "No space left on
    // device", which exercises the path that has no file of its own to remove.
    const auto full = runShell(render + "- > /dev/full", folder);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write to standard output: No space left on device"),
              std::string::npos)
        << full.err;
}

TEST(PxhostRenderFiles, MemoryExhaustionIsAClearError) {
#ifdef PX_TEST_ADDRESS_SANITIZER
    // GTEST_SKIP returns from the test, so the rest still compiles in a sanitizer build but does
    // not run.
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address space limit";
#endif
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(1000));
    // 32 MB of address space: enough for pxhost and the plug-in with the default block,
    // not for the largest block's buffers.
    const std::string render = "ulimit -v 32000; \"$PXHOST\" render " + pluginPath("matrixdec") +
                               " 0 in.wav out.wav --block ";
    // The control run: with the same limit and a small block the render succeeds, so the failure
    // below comes from the block size and not from a limit too tight to start under. One channel
    // of 1048576 float samples takes 4 MB, against 2 KB for 512.
    EXPECT_EQ(runShell(render + "512", folder).status, 0);
    // Removed so that the last check can tell that the failing run left nothing.
    std::filesystem::remove(folder / "out.wav");
    const auto ran = runShell(render + "1048576", folder);
    EXPECT_EQ(ran.status, 1);
    // The whole of standard error is compared, which rules out extra lines from an uncaught
    // exception or the loader.
    EXPECT_EQ(ran.err, "pxhost render: out of memory (Cannot allocate memory)\n");
    EXPECT_EQ(folder.files(), std::vector<std::string>{"in.wav"});
}

// Forks pxhost itself instead of using runPxhost, because it needs the child's process id to
// signal it and a pipe it can hold open, so that the render is caught halfway through its input.
TEST(PxhostRenderFiles, InterruptionRemovesTheTemporaryFile) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "whole.wav", stereoSignal(4000));
    const std::string bytes = pxtest::readFile(folder / "whole.wav");
    for (const int signal_number : {SIGINT, SIGTERM}) {
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        const pid_t child = fork();
        if (child == 0) {
            // The child moves to the scratch folder so that out.wav lands there, and reads its
            // sound from the pipe. It leaves with _exit on failure, so the buffers and exit
            // handlers copied from the test process are not run a second time.
            if (chdir(folder.path().c_str()) != 0 || dup2(pipe_ends[0], STDIN_FILENO) < 0 ||
                !freopen("/dev/null", "w", stdout)) {
                _exit(127);
            }
            // While the child kept its own copy of the write end, its input could never reach an
            // end.
            close(pipe_ends[1]);
            const std::string plugin = pluginPath("matrixdec");
            execl(PXHOST_PATH, PXHOST_PATH, "render", plugin.c_str(), "0", "-", "out.wav",
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. Status 127 is an ordinary exit, so the WIFSIGNALED
            // check below then fails.
            _exit(127);
        }
        close(pipe_ends[0]);
        // Half the file: the render waits for the rest with its output file begun.
        ASSERT_EQ(write(pipe_ends[1], bytes.data(), bytes.size() / 2),
                  static_cast<ssize_t>(bytes.size() / 2));
        bool begun = false;
        // Polls for about 10 seconds at most: 1000 tries, 10 ms apart. Signalling before the
        // temporary file exists would leave its removal untested.
        for (int tries = 0; tries < 1000 && !begun; ++tries) {
            for (const std::string& name : folder.files()) {
                // rfind with position 0 is a prefix test. The trailing dot keeps a finished
                // out.wav from counting as the temporary file.
                begun = begun || name.rfind("out.wav.", 0) == 0;
            }
            usleep(10000);
        }
        EXPECT_TRUE(begun) << "the temporary output file never appeared";
        // Sent even when no temporary file was seen, so that waitpid below does not wait for a
        // child that is itself waiting for input.
        kill(child, signal_number);
        int status = 0;
        waitpid(child, &status, 0);
        // Closed only after the child is gone; closed earlier, it would give the render an end of
        // input, and it could finish by that instead of by the signal.
        close(pipe_ends[1]);
        // The child has to die of the signal itself. Cleaning up and then exiting with a normal
        // status would hide the interruption from a calling shell and fails here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
        EXPECT_EQ(folder.files(), std::vector<std::string>{"whole.wav"}) << signal_number;
    }
}

TEST(PxhostRenderFiles, TruncatedInputWarnsWithTheFramesFound) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "whole.wav", stereoSignal(1000));
    // The header survives the cut and still promises 1000 frames, but 3000 bytes hold fewer than
    // 375 frames of two 4-byte samples.
    folder.write("cut.wav", pxtest::readFile(folder / "whole.wav").substr(0, 3000));
    const auto ran =
        runPxhost({"render", pluginPath("matrixdec"), "0", "cut.wav", "out.wav"}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        ran.err, found,
        std::regex("warning: cut.wav is shorter than its header says; rendered the ([0-9]+) "
                   "frames found")))
        << ran.err;
    // The count is taken from the warning and compared with the output's length, so the test does
    // not depend on the size of the header.
    const size_t frames = std::stoul(found[1]);
    EXPECT_LT(frames, 1000u);
    EXPECT_EQ(readWav(folder / "out.wav").channels.at(0).size(), frames);

    // A header streamed into a pipe gives the largest length for "until the end": no
    // warning when the data ends.
    std::string streamed = pxtest::readFile(folder / "whole.wav");
    const size_t data = streamed.find("data");
    ASSERT_NE(data, std::string::npos);
    // The four bytes after the chunk's name are its length. The literal contains no zero byte, so
    // all four are copied.
    streamed.replace(data + 4, 4, "\xFF\xFF\xFF\xFF");
    folder.write("streamed.wav", streamed);
    const auto piped = runShell(
        "cat streamed.wav | \"$PXHOST\" -q render " + pluginPath("matrixdec") + " 0 - out.wav",
        folder);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    // out.wav still held the shorter sound from the first half of the test, so 1000 frames prove
    // that this run replaced it.
    EXPECT_EQ(readWav(folder / "out.wav").channels.at(0).size(), 1000u);
}

TEST(PxhostRenderFiles, NonFiniteOutputIsReportedAndFailsUnderStrict) {
    ScratchFolder folder;
    Signal in = stereoSignal(100);
    // Each bad input sample reaches both outputs through the sum and the difference: two frames
    // times two outputs make the 4 samples of the message, and the first one is in Left at frame
    // 3.
    in.channels[0][3] = std::numeric_limits<float>::infinity();
    in.channels[1][5] = std::numeric_limits<float>::quiet_NaN();
    pxtest::writeWav(folder / "in.wav", in);
    const std::string message =
        "output Left (channel 0) is infinite at frame 3; 4 samples are not finite in all";
    const auto ran =
        runPxhost({"render", pluginPath("matrixdec"), "0", "in.wav", "out.wav"}, folder);
    EXPECT_EQ(ran.status, 0);
    EXPECT_NE(ran.err.find("pxhost render: warning: " + message), std::string::npos) << ran.err;
    // Removed so that the final listing shows whether the strict run left an output.
    std::filesystem::remove(folder / "out.wav");
    const auto strict = runPxhost(
        {"render", pluginPath("matrixdec"), "0", "in.wav", "out.wav", "--strict"}, folder);
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("pxhost render: " + message), std::string::npos) << strict.err;
    EXPECT_EQ(folder.files(), std::vector<std::string>{"in.wav"});
}

// Integer outputs count what they clip; the count is that of the float output's samples
// beyond 16-bit full scale, a warning or under --strict an error.
TEST(PxhostRenderFiles, ClippedIntegerSamplesAreCounted) {
    ScratchFolder folder;
    Signal loud = stereoSignal(2000);
    for (auto& channel : loud.channels) {
        for (float& sample : channel) {
            sample *= 4.0f;
        }
    }
    pxtest::writeWav(folder / "loud.wav", loud);
    const std::string matrixdec = pluginPath("matrixdec");
    // A float file keeps values beyond full scale, so this render supplies the unclipped samples
    // to count from.
    ASSERT_EQ(runPxhost({"render", matrixdec, "0", "loud.wav", "float.wav"}, folder).status, 0);
    constexpr float kFullScale = 32768.0f;
    size_t beyond = 0;
    for (const auto& channel : readWav(folder / "float.wav").channels) {
        for (const float sample : channel) {
            // Counts magnitudes above 32767.5 steps, from where rounding to the nearest step
            // reaches 32768. For example 0.99999 gives 32767.67 and counts, while 0.9999 gives
            // 32764.7 and does not.
            beyond += std::abs(sample * kFullScale) > kFullScale - 0.5f ? 1 : 0;
        }
    }
    // Without a clipped sample there would be no warning to compare.
    ASSERT_GT(beyond, 0u);
    const std::string warning =
        std::to_string(beyond) + " samples clipped at full scale in 16-bit WAV";
    const auto ran =
        runPxhost({"-q", "render", matrixdec, "0", "loud.wav", "out.wav", "--bits", "16"}, folder);
    EXPECT_EQ(ran.status, 0);
    // -q drops the report but not the warning, which has to be the whole of standard error.
    EXPECT_EQ(ran.err, "pxhost render: warning: " + warning + "\n");
    const auto strict = runPxhost(
        {"render", matrixdec, "0", "loud.wav", "strict.wav", "--bits", "16", "--strict"}, folder);
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.err, "pxhost render: " + warning + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "strict.wav"));
}

// --dither adds TPDF dither from a fixed seed: runs repeat to the bit, differ from the
// undithered output by at most one step, and -v names the seed.
TEST(PxhostRenderFiles, DitherRepeatsAndStaysWithinAStep) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(4000));
    const std::string matrixdec = pluginPath("matrixdec");
    // Runs with -v, since the dithered line is looked for in the report, and puts the extra
    // options last.
    const auto render = [&](const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> args{"-v",     "render", matrixdec, "0",
                                      "in.wav", out,      "--bits",  "16"};
        args.insert(args.end(), more.begin(), more.end());
        return runPxhost(args, folder);
    };
    const auto dithered = render("a.wav", {"--dither"});
    ASSERT_EQ(dithered.status, 0) << dithered.err;
    EXPECT_NE(dithered.out.find("\n  dithered (TPDF) with seed 1\n"), std::string::npos)
        << dithered.out;
    ASSERT_EQ(render("b.wav", {"--dither"}).status, 0);
    ASSERT_EQ(render("plain.wav", {"--no-dither"}).status, 0);
    ASSERT_EQ(render("default.wav", {}).status, 0);
    // Whole files are compared, so the headers have to repeat as well as the samples.
    EXPECT_EQ(pxtest::readFile(folder / "a.wav"), pxtest::readFile(folder / "b.wav"));
    EXPECT_EQ(pxtest::readFile(folder / "plain.wav"), pxtest::readFile(folder / "default.wav"));
    const Signal a = readWav(folder / "a.wav");
    const Signal plain = readWav(folder / "plain.wav");
    size_t changed = 0;
    for (size_t c = 0; c < a.channels.size(); ++c) {
        for (size_t f = 0; f < a.channels[c].size(); ++f) {
            // 16-bit samples are read back as multiples of 1/32768, so the product is a whole
            // number of steps: 101/32768 less 100/32768 gives exactly 1.
            const float steps = (a.channels[c][f] - plain.channels[c][f]) * 32768.0f;
            // TPDF dither adds less than one step either way. A value that rounds to 0 lies within
            // half a step of it and stays within 1.5 with dither, so it rounds to -1, 0 or 1.
            EXPECT_LE(std::abs(steps), 1.0f);
            changed += steps != 0.0f ? 1 : 0;
        }
    }
    // The loop compares 8000 samples in two channels, and more than 1000 of them must differ.
    EXPECT_GT(changed, a.channels[0].size() / 4) << "dither changes many samples";
}

// Float WAV files carry the plain IEEE-float header with its 18-byte format chunk, which
// sox reads without a warning; "-" takes its format from -t.
TEST(PxhostRenderFiles, FloatWavSatisfiesSoxAndPipesTakeATypeName) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", stereoSignal(1000));
    const std::string matrixdec = pluginPath("matrixdec");
    ASSERT_EQ(runPxhost({"-q", "render", matrixdec, "0", "in.wav", "out.wav"}, folder).status, 0);
    // The stat effect prints to standard error, so both its figures and any warning are looked for
    // there; -n stands for no output file.
    const auto stat = runShell("sox out.wav -n stat", folder);
    ASSERT_EQ(stat.status, 0) << stat.err;
    EXPECT_EQ(stat.err.find("WARN"), std::string::npos) << stat.err;
    // sox counts samples over both channels: 1000 frames x 2.
    EXPECT_NE(stat.err.find("Samples read:              2000"), std::string::npos) << stat.err;
    for (const auto& [type, format] :
         {std::pair{"flac", SF_FORMAT_FLAC}, std::pair{"aiff", SF_FORMAT_AIFF},
          std::pair{"wav", SF_FORMAT_WAV}}) {
        const auto piped = runShell(
            "\"$PXHOST\" -q render " + matrixdec + " 0 in.wav - -t " + type + " > piped", folder);
        EXPECT_EQ(piped.status, 0) << piped.err;
        // The mask drops the sample type, leaving the container that -t chose. An unreadable file
        // gives 0, which matches none of the three.
        EXPECT_EQ(formatOf(folder / "piped") & SF_FORMAT_TYPEMASK, format) << type;
    }
}

}  // namespace
