// The worked example plug-ins pass pxhost validate without a failure or a warning, so the
// code newcomers copy stays a module the host accepts; and the one with a GUI side plays
// its panel as its page says.
#include <gtest/gtest.h>

#include "pxhost_runner.h"

namespace {

TEST(ExamplePlugin, PassesValidateWithoutWarnings) {
    for (const char* example : {"example", "example_gui"}) {
        SCOPED_TRACE(example);
        pxtest::ScratchFolder folder;
        const auto ran = pxtest::runPxhost(
            {"validate", "--seed", "20240601", pxtest::pluginPath(example)}, folder);
        EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
        EXPECT_NE(ran.out.find(" 0 failed, "), std::string::npos) << ran.out;
        EXPECT_NE(ran.out.find(" 0 warnings, 0 crashed"), std::string::npos) << ran.out;
    }
}

TEST(ExamplePlugin, MeterLampIsHeldOnIdleCallsThenGoesOut) {
    pxtest::ScratchFolder folder;
    folder.write("meter.txt",
                 "init\n"
                 "set Input 0.8\n"
                 "set \"Shown Level\" 0.7\n"
                 "idle 600 every 100\n");
    const auto ran = pxtest::runPxhost(
        {"run", pxtest::pluginPath("example_gui"), "ex_Meter", "--script", "meter.txt"}, folder);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(
        ran.out,
        "         0 ms  host   opened ex_Meter at 48000 Hz, blocks of 512, with its GUI side\n"
        "         0 ms  audio  pin 1 \"Level\" = 0 (one-off, sample 0)\n"
        "         0 ms  >      init\n"
        "         0 ms  gui    pin 6 \"Readout\" = \"0.00\"\n"
        "         0 ms  >      set pin 0 \"Input\" = 0.8\n"
        "         0 ms  >      set pin 2 \"Shown Level\" = 0.7\n"
        "         0 ms  gui    pin 6 \"Readout\" = \"0.70\"\n"
        "         0 ms  gui    pin 5 \"Lamp\" = 1\n"
        "         0 ms  gui    idle on\n"
        "         0 ms  >      idle 600 every 100\n"
        "    10.646 ms  audio  pin 1 \"Level\" = 0.8 (one-off, sample 511)\n"
        "    10.667 ms  audio  sleeps\n"
        "       600 ms  gui    pin 5 \"Lamp\" = 0\n"
        "       600 ms  gui    idle off\n"
        "       600 ms  >      end\n");
}

}  // namespace
