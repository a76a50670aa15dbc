// render, inspect and run --json: one document on standard output, read back with a real
// parser, in the shape docs/pxhost.md gives; and the combinations that cannot be JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "pxhost_runner.h"

namespace {

using nlohmann::json;
using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

// The status check does not end the helper, so pxhost's error text stays in the failure message
// even when the parse below throws on empty output.
json parsed(const pxtest::Ran& ran) {
    EXPECT_EQ(ran.status, 0) << ran.err;
    return json::parse(ran.out);  // throws, failing the test, if it is not one document
}

TEST(JsonOutput, InspectGivesFramesAndFiguresNonFiniteSamplesAsStrings) {
    ScratchFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The braces list samples by channel: left is 0.5, NaN, -0.25 and right is inf, 0, -inf. The
    // document lists them by frame, so its first frame is 0.5 and inf, one from each channel.
    pxtest::writeWav(folder / "in.wav", {48000, {{0.5f, nan, -0.25f}, {inf, 0.0f, -inf}}});
    pxtest::writeWav(folder / "ref.wav", {48000, {{0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}});
    const json doc = parsed(runPxhost(
        {"inspect", "in.wav", "--frames", "2", "--against", "ref.wav", "--json"}, folder));
    EXPECT_EQ(doc["path"], "in.wav");
    EXPECT_EQ(doc["frames"], 3);
    EXPECT_EQ(doc["channels"], 2);
    EXPECT_EQ(doc["rate"], 48000);
    EXPECT_EQ(doc["truncated"], false);
    // JSON has no literal for NaN or an infinity. Numbers are compared by value, so the 0 here
    // matches whether the tool writes 0 or 0.0.
    EXPECT_EQ(doc["first_frames"], json::parse(R"([[0.5, "inf"], ["NaN", 0]])"));
    EXPECT_EQ(doc["against"], "ref.wav");
    // Against the reference, the left channel differs by 0 in frame 0 and by |-0.25 - 0| = 0.25 in
    // frame 2. The NaN of frame 1 is counted in nan and must enter neither the peak nor the
    // largest difference.
    const json& left = doc["channel_figures"][0];
    EXPECT_EQ(left["peak"], 0.5);
    EXPECT_EQ(left["nan"], 1);
    EXPECT_EQ(left["infinite"], 0);
    EXPECT_EQ(left["largest_difference"], 0.25);
    EXPECT_EQ(left["difference_frame"], 2);
    EXPECT_EQ(doc["channel_figures"][1]["infinite"], 2);
}

TEST(JsonOutput, RenderGivesTheReportOfTheRun) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", {48000, {std::vector<float>(100, 0.25f)}});
    // 100 samples in blocks of 64 end 36 samples into the second block, so the one-off expected at
    // sample 100 falls inside a block and not on its boundary.
    const json doc = parsed(runPxhost({"render", pluginPath("example"), "ex_Gain", "in.wav",
                                       "out.wav", "--set", "Gain=2", "--block", "64", "--json"},
                                      folder));
    EXPECT_EQ(doc["module"], "ex_Gain");
    EXPECT_EQ(doc["in"], "in.wav");
    EXPECT_EQ(doc["out"], "out.wav");
    EXPECT_EQ(doc["frames"], 100);
    EXPECT_EQ(doc["rate"], 48000);
    EXPECT_EQ(doc["block"], 64);
    EXPECT_EQ(doc["inputs"], json::parse(R"(["Input"])"));
    ASSERT_EQ(doc["outputs"].size(), 1u);
    EXPECT_EQ(doc["outputs"][0]["name"], "Output");
    // The new gain's one-off, then the input's run and its end.
    EXPECT_EQ(doc["outputs"][0]["states"], json::parse(R"([{"state": "one-off", "sample": 0},
                                                           {"state": "run", "sample": 0},
                                                           {"state": "one-off", "sample": 100}])"));
    EXPECT_EQ(doc["outputs"][0]["more_states"], 0);
    EXPECT_EQ(doc["sleeps"], false) << "still counting down its last block";
    EXPECT_FALSE(doc.contains("first_sleep"));
    EXPECT_EQ(doc["non_finite"], 0);
    EXPECT_EQ(doc["findings"], json::array());
    // 0.25 times the gain of 2 is exactly 0.5 in a float, so plain equality holds; index 99 is the
    // last sample, from the partly filled second block.
    EXPECT_EQ(pxtest::readWav(folder / "out.wav").channels[0][99], 0.5f);
}

TEST(JsonOutput, RunGivesTheTimelineWithTimesAsNumbers) {
    ScratchFolder folder;
    folder.write("meter.txt", "init\nset Input 0.8\nidle 20\n");
    const json doc = parsed(runPxhost(
        {"run", pluginPath("example_gui"), "ex_Meter", "--script", "meter.txt", "--json"}, folder));
    EXPECT_EQ(doc["module"], "ex_Meter");
    EXPECT_EQ(doc["rate"], 48000);
    EXPECT_EQ(doc["block"], 512);
    const json& timeline = doc["timeline"];
    ASSERT_FALSE(timeline.empty());
    EXPECT_EQ(timeline[0]["source"], "host");
    EXPECT_EQ(timeline.back(), json::parse(R"({"ms": 20, "source": ">", "text": "end"})"));
    // The entry is searched for by its text, since its index depends on what else is logged; the
    // flag keeps the test from passing when no entry matches.
    bool level_seen = false;
    for (const json& entry : timeline) {
        if (entry["text"] == "pin 1 \"Level\" = 0.8 (one-off, sample 511)") {
            level_seen = true;
            // Sample 511, the last of the first 512-sample block, is at 511 / 48000 s = 10.6458
            // ms, which the timeline gives to three decimals.
            EXPECT_DOUBLE_EQ(entry["ms"].get<double>(), 10.646);
            EXPECT_EQ(entry["source"], "audio");
        }
    }
    EXPECT_TRUE(level_seen) << doc.dump(2);
}

TEST(JsonOutput, RefusesWhatWouldShareStandardOutput) {
    ScratchFolder folder;
    // Both input files exist, so that the refusal comes from the options and not from a missing
    // file.
    pxtest::writeWav(folder / "in.wav", {48000, {std::vector<float>(8, 0.0f)}});
    folder.write("empty.txt", "");
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"render's sound on standard output",
         {"render", pluginPath("example"), "ex_Gain", "in.wav", "-", "--json"},
         "--json takes standard output: OUT must be a file"},
        {"run's live panel",
         {"run", pluginPath("example"), "ex_Gain", "--script", "empty.txt", "--json", "--panel"},
         "--json and --panel exclude each other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ran = runPxhost(c.args, folder);
        EXPECT_EQ(ran.status, 2) << ran.out;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    }
}

}  // namespace
