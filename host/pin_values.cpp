#include "pin_values.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "px_codes.h"

namespace pxhost {
namespace {

std::optional<int32_t> parseInteger(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<float> parseFloat(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (*end != '\0') {
        return std::nullopt;
    }
    return value;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<int32_t> parseChoice(const std::string& choices, const std::string& text) {
    // A label differing only in letter case is taken when no label or value is exact.
    std::optional<int32_t> by_case;
    std::string_view rest(choices);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const size_t equals = item.find('=');
        if (equals != std::string_view::npos) {
            const std::string label(item.substr(0, equals));
            const std::string value(item.substr(equals + 1));
            if (label == text || value == text) {
                return parseInteger(value);
            }
            if (!by_case && equalIgnoringCase(label, text)) {
                by_case = parseInteger(value);
            }
        }
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return by_case;
}

std::optional<int32_t> parseValue(int32_t datatype, const std::string& text) {
    switch (datatype) {
    case DT_FLOAT: {
        const auto value = parseFloat(text);
        return value ? std::optional<int32_t>(std::bit_cast<int32_t>(*value)) : std::nullopt;
    }
    case DT_BOOL: {
        if (text == "true" || text == "on") {
            return 1;
        }
        if (text == "false" || text == "off") {
            return 0;
        }
        const auto value = parseInteger(text);
        return value ? std::optional<int32_t>(*value != 0 ? 1 : 0) : std::nullopt;
    }
    case DT_ENUM:
    case DT_INT:
        return parseInteger(text);
    default:
        return std::nullopt;
    }
}

std::string formatValue(int32_t datatype, int32_t bits) {
    if (datatype == DT_FLOAT) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(std::bit_cast<float>(bits)));
        return text;
    }
    return std::to_string(bits);
}

}  // namespace pxhost
