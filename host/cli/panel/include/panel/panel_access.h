// Who may use a panel's server: a request must carry the run's token (in the address or
// the cookie the page was given), name the loopback address and the server's port in its
// Host header (a page elsewhere cannot reach us by rebinding its own name to 127.0.0.1),
// and, when a browser says where it comes from, come from the panel's own origin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pxcli {

struct AccessKeys {
    std::string token;
    uint16_t port = 0;
};

// What a request says about itself.
struct RequestFacts {
    std::string target;  // "/path?query"
    std::string host;
    std::optional<std::string> origin;
    std::string cookie;
};

enum class Access { kAllowed, kNoToken, kForeignHost, kForeignOrigin };

// A fresh token of 128 random bits, as hexadecimal.
std::string newToken();
// The cookie that keeps the token for the page's later requests (one per port, so two
// panels open at once keep their own).
std::string tokenCookieName(uint16_t port);
// The target's query value of `name`, if any (no percent-decoding: tokens are hex).
std::optional<std::string> queryValue(const std::string& target, const std::string& name);
// The target without its query.
std::string targetPath(const std::string& target);
Access checkAccess(const RequestFacts& request, const AccessKeys& keys);
std::string accessText(Access access);

}  // namespace pxcli
