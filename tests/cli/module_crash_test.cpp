// A module that crashes in pxhost's own process: one line naming the call it crashed in
// and the signal, status 1, no core file, no output file begun and left; validate's
// isolated checks give the same words, with a question where the module left out its base
// class's open().
#include <gtest/gtest.h>

#include <algorithm>

#include "validate_results.h"

namespace {

using pxtest::fixturePlugin;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

constexpr const char* kOpenCrash = "the module crashed in MOD_OPEN: segmentation fault";
constexpr const char* kUnbound =
    "the module crashed in process: segmentation fault; does open() call the base class?";

TEST(PxhostModuleCrash, CommandsRunningAModuleNameItsCrashAndLeaveNothing) {
    const std::string open_crash = fixturePlugin("open_crash");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"render", open_crash, "0", "in.wav", "out.wav"}, kOpenCrash},
        {{"render", fixturePlugin("open_forgets_base"), "0", "in.wav", "out.wav"}, kUnbound},
        {{"run", open_crash, "0", "--script", "run.script"}, kOpenCrash},
        {{"plot", open_crash, "0", "out.svg"}, kOpenCrash},
        {{"patch", "crash.toml", "in.wav", "out.wav"}, kOpenCrash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ScratchFolder folder;
        pxtest::writeWav(folder / "in.wav", {48000, {std::vector<float>(4800, 0.25f)}});
        folder.write("run.script", "at 100\n");
        folder.write("crash.toml", "[modules.m]\nplugin = \"" + open_crash +
                                       "\"\nmodule = 0\n\n[wires]\naudio = [\"in.0 -> m.In\", "
                                       "\"m.Out -> out.0\"]\n");
        const pxtest::Ran ran = runPxhost(c.args, folder);
        EXPECT_EQ(ran.status, 1) << ran.err;
        EXPECT_NE(ran.err.find(std::string("pxhost: ") + c.message), std::string::npos) << ran.err;
        // No output, whole or begun, and no core file.
        std::vector<std::string> files = folder.files();
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"crash.toml", "in.wav", "run.script"}));
    }
}

// A stack overflow is reported as any crash, on the calling thread and on the audio
// thread a patch plays on with --threads.
TEST(PxhostModuleCrash, StackOverflowOnEitherThreadIsNamed) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", {48000, {std::vector<float>(4800, 0.25f)}});
    folder.write("overflow.toml", "[modules.m]\nplugin = \"" + fixturePlugin("process_overflow") +
                                      "\"\nmodule = 0\n\n[wires]\naudio = [\"in.0 -> m.In\", "
                                      "\"m.Out -> out.0\"]\n");
    for (const bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "two threads" : "one thread");
        std::vector<std::string> args{"patch", "overflow.toml", "in.wav", "out.wav"};
        if (threads) {
            args.push_back("--threads");
        }
        const pxtest::Ran ran = runPxhost(args, folder);
        EXPECT_EQ(ran.status, 1) << ran.err;
        EXPECT_NE(ran.err.find("pxhost: the module crashed in process: segmentation fault"),
                  std::string::npos)
            << ran.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
    }
}

TEST(PxhostModuleCrash, ValidateReportsTheCrashInTheSameWords) {
    ScratchFolder folder;
    for (const auto& [fixture, message] :
         {std::pair{"open_crash", kOpenCrash}, std::pair{"open_forgets_base", kUnbound}}) {
        const pxtest::Validated run =
            pxtest::validateJson({fixturePlugin(fixture), "--only", "process-in-place"}, folder);
        const pxtest::Json& check = run.doc["plugins"][0]["modules"][0]["checks"][0];
        EXPECT_EQ(check["outcome"], "crashed") << fixture;
        EXPECT_EQ(check["reason"], message) << fixture;
    }
}

}  // namespace

namespace {

// A module whose open() leaves out the base class's and still plays: the host saw no pin
// count asked for, and says so in validate and in the commands that play it.
TEST(PxhostModuleCrash, AnOpenThatForgetsTheBaseIsAFindingOfItsOwn) {
    constexpr const char* kFinding =
        "open() never asked for the pin count: does it call the base class?";
    ScratchFolder folder;
    const std::string plugin = fixturePlugin("open_forgets_base_quietly");
    const pxtest::Validated run =
        pxtest::validateJson({plugin, "--only", "open-asks-pin-count"}, folder);
    const pxtest::Json& check = run.doc["plugins"][0]["modules"][0]["checks"][0];
    EXPECT_EQ(check["outcome"], "failed") << run.report;
    EXPECT_EQ(check["notes"][0], kFinding) << run.report;

    pxtest::writeWav(folder / "in.wav", {48000, {std::vector<float>(4800, 0.25f)}});
    const pxtest::Ran rendered = runPxhost({"render", plugin, "0", "in.wav", "out.wav"}, folder);
    EXPECT_EQ(rendered.status, 0) << rendered.err;
    EXPECT_NE((rendered.out + rendered.err).find(kFinding), std::string::npos)
        << rendered.out << rendered.err;

    // A module that calls its base passes.
    const pxtest::Validated sound = pxtest::validateJson(
        {fixturePlugin("default_texts"), "--only", "open-asks-pin-count"}, folder);
    EXPECT_EQ(sound.doc["plugins"][0]["modules"][0]["checks"][0]["outcome"], "success")
        << sound.report;
}

}  // namespace
