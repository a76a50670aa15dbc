#include "pin_values.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "px_choices.h"
#include "px_codes.h"
#include "px_default_text.h"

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
    if (const auto exact = px_find_choice(choices, text)) {
        return exact;
    }
    // A label differing only in letter case is taken when no label or value is exact.
    std::optional<int32_t> by_case;
    px_for_each_choice(choices, [&](const PXChoice& choice) {
        if (!by_case && equalIgnoringCase(std::string(choice.label), text)) {
            by_case = choice.value;
        }
    });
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

std::optional<int32_t> readDefault(const PXPinProperties& description) {
    if (description.default_text == nullptr) {
        return std::nullopt;
    }
    const std::string_view text = description.default_text;
    const std::string_view choices =
        description.type_options != nullptr ? description.type_options : std::string_view();
    if (!px_default_reads(description.datatype, text, choices)) {
        return std::nullopt;
    }
    if (description.datatype == DT_FLOAT || description.datatype == DT_FSAMPLE) {
        const float value = std::strtof(description.default_text, nullptr);
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
        return std::bit_cast<int32_t>(value);
    }
    return px_read_whole_default(description.datatype, text, choices);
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
