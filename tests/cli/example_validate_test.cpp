// The worked example plug-in passes pxhost validate without a failure or a warning, so
// the code newcomers copy stays a module the host accepts.
#include <gtest/gtest.h>

#include "pxhost_runner.h"

namespace {

TEST(ExamplePlugin, PassesValidateWithoutWarnings) {
    pxtest::ScratchFolder folder;
    const auto ran = pxtest::runPxhost(
        {"validate", "--seed", "20240601", pxtest::pluginPath("example")}, folder);
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_NE(ran.out.find(" 0 failed, "), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find(" 0 warnings, 0 crashed"), std::string::npos) << ran.out;
}

}  // namespace
