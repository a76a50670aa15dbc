/*
 * Converts between a pin's text and its 32 bits. Parsing is left to the shared px_ functions;
 * added here are the fallback that ignores letter case and the formatting.
 */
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
#include "px_pin_values.h"

namespace pxhost {
namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal would otherwise read past a shorter b. The
    // casts matter: tolower is undefined for negative char values.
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
        // The first match wins: with On worth 1 and ON worth 2, "on" gives 1.
        if (!by_case && equalIgnoringCase(std::string(choice.label), text)) {
            by_case = choice.value;
        }
    });
    return by_case;
}

std::optional<int32_t> parseValue(int32_t datatype, const std::string& text) {
    return px_parse_value(datatype, text);
}

std::optional<int32_t> readDefault(const PXPinProperties& description) {
    return px_read_default(description);
}

std::string formatValue(int32_t datatype, int32_t bits) {
    if (datatype == DT_FLOAT) {
        char text[32];
        // Nine significant digits are enough to read any finite float back unchanged; 0.1f becomes
        // 0.100000001.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(std::bit_cast<float>(bits)));
        return text;
    }
    return std::to_string(bits);
}

}  // namespace pxhost
