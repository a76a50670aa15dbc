// The panel's server as pxhost starts it: on the loopback address, at a free port or the
// one asked for, and a port in use is an error before anything plays.
#include "panel/panel_server.h"

#include <gtest/gtest.h>

#include <regex>

#include "cli_error.h"

namespace pxcli {
namespace {

TEST(PanelServer, ListensOnTheLoopbackAtAFreePortAndRefusesOneInUse) {
    PanelServer first(0);
    EXPECT_NE(first.port(), 0);
    EXPECT_TRUE(std::regex_match(
        first.address(), std::regex("http://127\\.0\\.0\\.1:([0-9]+)/\\?token=[0-9a-f]{32}")));
    EXPECT_NE(first.address().find(":" + std::to_string(first.port()) + "/"), std::string::npos);
    EXPECT_THROW(PanelServer second(first.port()), CliError);
    PanelServer other(0);
    EXPECT_NE(other.address(), first.address());
}

}  // namespace
}  // namespace pxcli
