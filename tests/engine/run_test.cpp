// One module run by a script, as pxhost run plays it: a patch of its own without files,
// its pins written and shown without the module's name, and its timeline in the order
// things happened.
#include "engine_fixture.h"

namespace pxtest {
namespace {

const std::string kScaler = "[modules.s]\nplugin = \"utilkit\"\nmodule = \"zk_DSPFloatScaler\"\n";

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find(part) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

PlayOptions run(const std::string& script) {
    PlayOptions options;
    options.script = script;
    options.name_modules = false;
    return options;
}

TEST_F(EngineTest, OneModuleRunShowsPinsWithoutTheModuleName) {
    const Played played = play(patch(kScaler), std::nullopt, run("set INPUT 2\nshow\n"));
    EXPECT_EQ(played.timeline.rfind(
                  "         0 ms  host   opened zk_DSPFloatScaler at 48000 Hz, blocks of 512, "
                  "with its GUI side\n"
                  "         0 ms  >      set pin 0 \"INPUT\" = 2\n"
                  "         0 ms  audio  pin 3 \"OUTPUT\" = 2 (one-off, sample 0)\n",
                  0),
              0u)
        << played.timeline;
    EXPECT_EQ(linesWith(played.timeline, "show ").size(), 4u) << played.timeline;
    EXPECT_NE(played.timeline.find("show   pin 3 \"OUTPUT\" = 2\n"), std::string::npos);
}

// The scaler sleeps a block after each change: every time it falls asleep is shown, at
// the sample it did, whatever happened between the script's steps.
TEST_F(EngineTest, EverySleepOfAnAwakeModuleIsShown) {
    const Played played = play(patch(kScaler), std::nullopt,
                               run("set INPUT 2\nat 20 set MULTIPLY 3\nat 40 set ADD 1\nat 60\n"));
    EXPECT_EQ(
        linesWith(played.timeline, "audio  sleeps"),
        (std::vector<std::string>{"         0 ms  audio  sleeps", "    21.333 ms  audio  sleeps",
                                  "    42.667 ms  audio  sleeps"}))
        << played.timeline;
}

// Without a GUI side a one-module run's errors speak of the module, not of a patch.
TEST_F(EngineTest, OneModuleRunErrorsSpeakOfTheModule) {
    const pxcli::Patch patch = this->patch("[modules.enc]\nplugin = \"matrixenc\"\nmodule = 0\n");
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "patch" : "run");
        PlayOptions options = run("init\n");
        options.name_modules = named;
        try {
            play(patch, std::nullopt, options);
            ADD_FAILURE() << "init without a GUI side ran";
        } catch (const pxcli::CliError& error) {
            EXPECT_STREQ(error.what(), named
                                           ? "script line 1: no module of the patch has a GUI side"
                                           : "script line 1: the module has no GUI side");
        }
    }
}

}  // namespace
}  // namespace pxtest
