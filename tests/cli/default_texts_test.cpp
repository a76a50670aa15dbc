// A pin's default text as every command plays it: the fixture's enum pin Curve defaults to
// its label "Power" (value 1) and its output is In + Curve, so silence in plays 1 out; run's
// show reads the member itself.
#include <gtest/gtest.h>

#include "pxhost_runner.h"
#include "validate_results.h"

namespace {

using pxtest::fixturePlugin;
using pxtest::readWav;
using pxtest::runPxhost;
using pxtest::ScratchFolder;
using pxtest::Signal;

constexpr const char* kModule = "dt_choice_by_label";
constexpr float kPower = 1.0f;
constexpr size_t kFrames = 700;

void expectAllPower(const ScratchFolder& folder, const std::string& file, const char* command) {
    const Signal out = readWav(folder / file);
    ASSERT_EQ(out.channels.size(), 1u) << command;
    ASSERT_EQ(out.channels[0].size(), kFrames) << command;
    for (size_t f = 0; f < kFrames; ++f) {
        ASSERT_EQ(out.channels[0][f], kPower) << command << " frame " << f;
    }
}

TEST(PxhostDefaultTexts, AnEnumDefaultByLabelPlaysItsValueInEveryCommand) {
    ScratchFolder folder;
    pxtest::writeWav(folder / "in.wav", Signal{48000, {std::vector<float>(kFrames)}});

    const auto rendered = runPxhost(
        {"render", fixturePlugin("default_texts"), kModule, "in.wav", "render.wav"}, folder);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    expectAllPower(folder, "render.wav", "render");

    folder.write("one.toml", "[modules.m]\nplugin = \"" + fixturePlugin("default_texts") +
                                 "\"\nmodule = \"" + kModule +
                                 "\"\n\n[wires]\naudio = [\"in.0 -> m.In\", \"m.Out -> out.0\"]\n");
    const auto patched = runPxhost({"patch", "one.toml", "in.wav", "patch.wav"}, folder);
    ASSERT_EQ(patched.status, 0) << patched.err;
    expectAllPower(folder, "patch.wav", "patch");

    folder.write("script.txt", "at 5\nshow\n");
    const auto ran = runPxhost(
        {"run", fixturePlugin("default_texts"), kModule, "--script", "script.txt"}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("show   pin 2 \"Curve\" = 1\n"), std::string::npos) << ran.out;

    // validate reads the default as the commands play it.
    const auto validated = pxtest::validateJson({fixturePlugin("default_texts")}, folder);
    const pxtest::Json plugin = pxtest::pluginOf(validated.doc, "default_texts.so");
    EXPECT_EQ(pxtest::outcomeOf(plugin, kModule, "pins-well-formed"), "success");
}

}  // namespace
