// The panel's server as pxhost starts it: on the loopback address, at a free port or the
// one asked for, and a port in use is an error before anything plays; a page's frames
// reach the run up to the cap, and a larger one closes the connection unread.
#include "panel/panel_server.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <functional>
#include <regex>

#include "text/cli_error.h"

namespace pxcli {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr size_t kFrameCap = 64 * 1024;
// Only a server that never answers waits this long: the test then fails.
constexpr auto kAnswerWithin = std::chrono::seconds(10);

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

// Frames are read in order on one connection, so once the larger one has closed it, the
// one at the cap has reached the inbox, or never will.
TEST(PanelServer, AFrameOverTheCapClosesTheConnectionAndOnlyTheOneAtTheCapArrives) {
    PanelServer server(0);
    server.start(R"({"type":"layout"})");
    const std::string address = server.address();
    const std::string token = address.substr(address.find("token=") + std::string("token=").size());

    net::io_context context;
    websocket::stream<tcp::socket> page(context);
    page.next_layer().connect(tcp::endpoint(net::ip::address_v4::loopback(), server.port()));
    page.handshake("127.0.0.1:" + std::to_string(server.port()), "/ws?token=" + token);
    page.text(true);
    page.write(net::buffer(std::string(kFrameCap, 'a')));
    // The server may close while this one is still being written.
    beast::error_code written;
    page.write(net::buffer(std::string(kFrameCap + 1, 'b')), written);

    // The layout comes first, then the close; a server without the cap sends nothing more.
    beast::error_code error;
    beast::flat_buffer message;
    std::function<void()> readNext = [&] {
        page.async_read(message, [&](beast::error_code read_error, size_t) {
            message.clear();
            if (read_error) {
                error = read_error;
                return;
            }
            readNext();
        });
    };
    readNext();
    context.run_for(kAnswerWithin);
    ASSERT_TRUE(error) << "the connection is still open after a frame over the cap";
    EXPECT_EQ(error, websocket::error::closed) << error.message();
    EXPECT_EQ(page.reason().code, websocket::close_code::too_big);
    const std::vector<PanelInbound> taken = server.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, std::string(kFrameCap, 'a'));
}

}  // namespace
}  // namespace pxcli
