// Who the panel's server answers: the token, the Host header and the Origin, checked
// without a server.
#include "panel/panel_access.h"

#include <gtest/gtest.h>

namespace pxcli {
namespace {

// Hands checkAccess ready-made request facts and compares the verdict with the expected one, then
// tries the token maker and the functions that split a request target. The rows of the table are
// judged against one AccessKeys, built from kToken and kPort, so rows differ in target, Host,
// Origin and cookie alone. The tests share these two constants and no changing state.
constexpr uint16_t kPort = 4321;
const std::string kToken = "00112233445566778899aabbccddeeff";

// A refused row breaks one thing and keeps the rest good: the foreign hosts and origins come with
// a valid cookie, and the rows without a good token come from the loopback host. The verdict
// therefore names the one check that failed, whatever order the checks run in.
TEST(PanelAccess, RequestsAreCheckedForTokenHostAndOrigin) {
    const AccessKeys keys{kToken, kPort};
    const std::string loopback = "127.0.0.1:4321";
    // The port is part of the cookie's name, so the right token under pxpanel_1 does not open the
    // panel at 4321.
    const std::string cookie = "pxpanel_4321=" + kToken;
    struct Case {
        const char* what;
        // Filled in the order target, Host, Origin, cookie. An Origin of {} passes with a good
        // token, while the text "null" is refused as foreign.
        RequestFacts request;
        Access expected;
    };
    const Case cases[] = {
        {"token in the query", {"/?token=" + kToken, loopback, {}, ""}, Access::kAllowed},
        {"token among other query words",
         {"/ws?a=1&token=" + kToken + "&b", loopback, {}, ""},
         Access::kAllowed},
        {"token in the cookie", {"/", loopback, {}, "x=1; " + cookie}, Access::kAllowed},
        {"localhost", {"/", "localhost:4321", "http://localhost:4321", cookie}, Access::kAllowed},
        {"page's own origin", {"/ws", loopback, "http://127.0.0.1:4321", cookie}, Access::kAllowed},
        {"no token", {"/", loopback, {}, ""}, Access::kNoToken},
        {"empty token", {"/?token=", loopback, {}, ""}, Access::kNoToken},
        {"token one letter short",
         {"/?token=" + kToken.substr(1), loopback, {}, ""},
         Access::kNoToken},
        {"token with more after it",
         {"/?token=" + kToken + "0", loopback, {}, ""},
         Access::kNoToken},
        // Same length, differing in one character: the whole token is compared.
        {"token wrong in its first character",
         {"/?token=f" + kToken.substr(1), loopback, {}, ""},
         Access::kNoToken},
        {"token wrong in a middle character",
         {"/?token=" + kToken.substr(0, 15) + "f" + kToken.substr(16), loopback, {}, ""},
         Access::kNoToken},
        {"cookie token wrong in its first character",
         {"/", loopback, {}, "pxpanel_4321=f" + kToken.substr(1)},
         Access::kNoToken},
        {"token in the path, not the query", {"/" + kToken, loopback, {}, ""}, Access::kNoToken},
        {"another port's cookie", {"/", loopback, {}, "pxpanel_1=" + kToken}, Access::kNoToken},
        {"cookie name as a suffix",
         {"/", loopback, {}, "xpxpanel_4321=" + kToken},
         Access::kNoToken},
        {"foreign host", {"/", "evil.example:4321", {}, cookie}, Access::kForeignHost},
        {"loopback without the port", {"/", "127.0.0.1", {}, cookie}, Access::kForeignHost},
        {"another port", {"/", "127.0.0.1:80", {}, cookie}, Access::kForeignHost},
        {"no host", {"/", "", {}, cookie}, Access::kForeignHost},
        {"foreign origin",
         {"/ws", loopback, "http://evil.example", cookie},
         Access::kForeignOrigin},
        {"origin on another port",
         {"/ws", loopback, "http://127.0.0.1:80", cookie},
         Access::kForeignOrigin},
        {"opaque origin", {"/ws", loopback, "null", cookie}, Access::kForeignOrigin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkAccess(c.request, keys), c.expected) << c.what;
    }
}

TEST(PanelAccess, TokensAreFreshHex) {
    const std::string a = newToken();
    const std::string b = newToken();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    // A constant would pass the two checks above, so two calls are compared.
    EXPECT_NE(a, b);
}

TEST(PanelAccess, TargetsSplitIntoPathAndQuery) {
    EXPECT_EQ(targetPath("/ws?token=1"), "/ws");
    EXPECT_EQ(targetPath("/"), "/");
    EXPECT_EQ(queryValue("/?x=1&token=ab", "token"), "ab");
    // The name must match from its start: "mytoken" ends in "token" and still gives nothing.
    EXPECT_EQ(queryValue("/?mytoken=ab", "token"), std::nullopt);
    // Without a "?" the whole target is path, so there is no query to search.
    EXPECT_EQ(queryValue("/token=ab", "token"), std::nullopt);
}

}  // namespace
}  // namespace pxcli
