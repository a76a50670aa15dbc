/*
 * Judges a request from the texts it carries: the token is looked up in the query and in the
 * cookie, then Host and Origin are compared whole with the loopback names plus the port. Apart
 * from newToken, which draws random bits, the results depend on the arguments alone. The cookie is
 * looked up under tokenCookieName for the port in the keys, so whoever sets it must use the same
 * name and port.
 */
#include "panel/panel_access.h"

#include <array>
#include <random>

namespace pxcli {
namespace {

// Four words of 8 hex digits each make a token of 32 characters.
constexpr int kTokenWords = 4;  // of 32 bits each
constexpr std::array<const char*, 2> kLoopbackNames = {"127.0.0.1", "localhost"};

// Compares in time that does not depend on where the texts differ.
bool sameSecret(const std::string& a, const std::string& b) {
    // The loop indexes both texts by the length of the first, so lengths must agree before it
    // runs.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Differences are gathered without leaving the loop early; one unequal byte leaves a bit
        // set to the end.
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return differ == 0;
}

// Splits at semicolons and drops leading spaces, so "a=1; pxpanel_80=ab" yields "ab" for
// pxpanel_80. Requiring '=' right after the name keeps pxpanel_80 from matching pxpanel_8080.
std::optional<std::string> cookieValue(const std::string& cookie, const std::string& name) {
    size_t start = 0;
    while (start < cookie.size()) {
        size_t end = cookie.find(';', start);
        if (end == std::string::npos) {
            end = cookie.size();
        }
        std::string pair = cookie.substr(start, end - start);
        const size_t first = pair.find_first_not_of(' ');
        // A piece that is empty or all spaces has no first character, and substr would throw on
        // npos.
        pair = first == std::string::npos ? "" : pair.substr(first);
        if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 &&
            pair[name.size()] == '=') {
            return pair.substr(name.size() + 1);
        }
        start = end + 1;
    }
    return std::nullopt;
}

// The port must be spelled out: with port 8080, "localhost:8080" passes and a bare "localhost"
// does not.
bool loopbackHost(const std::string& host, uint16_t port) {
    for (const char* name : kLoopbackNames) {
        if (host == std::string(name) + ":" + std::to_string(port)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string newToken() {
    std::random_device random;
    std::string token;
    constexpr char kHex[] = "0123456789abcdef";
    for (int w = 0; w < kTokenWords; ++w) {
        uint32_t word = random();
        for (int nibble = 0; nibble < 8; ++nibble, word >>= 4) {
            token += kHex[word & 0xf];
        }
    }
    return token;
}

std::string tokenCookieName(uint16_t port) { return "pxpanel_" + std::to_string(port); }

// The first pair of that name wins. "name=" gives an empty string, while a bare "name" without '='
// counts as absent.
std::optional<std::string> queryValue(const std::string& target, const std::string& name) {
    const size_t question = target.find('?');
    if (question == std::string::npos) {
        return std::nullopt;
    }
    size_t start = question + 1;
    while (start <= target.size()) {
        size_t end = target.find('&', start);
        if (end == std::string::npos) {
            end = target.size();
        }
        const std::string pair = target.substr(start, end - start);
        if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 &&
            pair[name.size()] == '=') {
            return pair.substr(name.size() + 1);
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Without a '?', find gives npos and substr returns the whole target.
std::string targetPath(const std::string& target) { return target.substr(0, target.find('?')); }

// The first failed check names the refusal, so a request lacking the token is told only that,
// whatever its host. Either place suffices for the token: an old cookie does not spoil a good
// query.
Access checkAccess(const RequestFacts& request, const AccessKeys& keys) {
    const auto in_query = queryValue(request.target, "token");
    const auto in_cookie = cookieValue(request.cookie, tokenCookieName(keys.port));
    const bool token = (in_query && sameSecret(*in_query, keys.token)) ||
                       (in_cookie && sameSecret(*in_cookie, keys.token));
    if (!token) {
        return Access::kNoToken;
    }
    if (!loopbackHost(request.host, keys.port)) {
        return Access::kForeignHost;
    }
    // Browsers send an origin with every WebSocket upgrade and every cross-site request;
    // a request without one comes from a program that had to know the token.
    if (request.origin) {
        // Scheme, name and port must all match, though the origin may use the other loopback name
        // than Host does.
        bool ours = false;
        for (const char* name : kLoopbackNames) {
            ours = ours || *request.origin ==
                               "http://" + std::string(name) + ":" + std::to_string(keys.port);
        }
        if (!ours) {
            return Access::kForeignOrigin;
        }
    }
    return Access::kAllowed;
}

std::string accessText(Access access) {
    switch (access) {
    case Access::kAllowed:
        return "allowed";
    case Access::kNoToken:
        return "the request does not carry this panel's token";
    case Access::kForeignHost:
        return "the Host header does not name this panel's loopback address and port";
    case Access::kForeignOrigin:
        return "the request comes from another origin";
    }
    return "refused";
}

}  // namespace pxcli
