/*
 * Converts between value texts and the 32 bits that a pin holds. readValueText picks a reader by
 * datatype; the readers answer nothing on failure, and the one throw, which names the pin, is left
 * to readValueText. valueText goes the other way and needs only the datatype and the bits.
 */
#include "px_test_values.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "px_choices.h"
#include "px_codes.h"
#include "px_test_plugin.h"

namespace px::testing {
namespace {

std::optional<int32_t> readInteger(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // strtoll reports overflow through errno but never clears it, so an old error would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: "2.5" stops at the point and is refused. 2147483648 fits a
    // long long, so the explicit range check is what refuses it.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<int32_t> readFloatBits(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (*end != '\0') {
        return std::nullopt;
    }
    return std::bit_cast<int32_t>(value);
}

// The words are matched exactly; otherwise an integer is reduced to 0 or 1, so "-7" gives 1.
std::optional<int32_t> readBool(const std::string& text) {
    if (text == "true" || text == "on") {
        return 1;
    }
    if (text == "false" || text == "off") {
        return 0;
    }
    const auto value = readInteger(text);
    return value ? std::optional<int32_t>(*value != 0 ? 1 : 0) : std::nullopt;
}

std::optional<int32_t> read(const PinInfo& pin, const std::string& text) {
    switch (pin.datatype) {
    case DT_FLOAT:
        return readFloatBits(text);
    case DT_BOOL:
        return readBool(text);
    case DT_ENUM:
        // With "OFF=0,ON=1", "ON" gives 1 and "2" gives nothing; without a list, an integer will
        // do.
        return pin.choices.empty() ? readInteger(text) : px_find_choice(pin.choices, text);
    case DT_INT:
        return readInteger(text);
    // DT_TEXT and DT_FSAMPLE end here, so callers must handle those types before asking for bits.
    default:
        return std::nullopt;
    }
}

}  // namespace

// Null texts become empty strings. The texts are copied, but member stays a pointer into the
// module and is valid only as long as the module is.
PinInfo describedPin(const PXPinProperties& description) {
    PinInfo pin;
    pin.name = description.name != nullptr ? description.name : "";
    pin.datatype = description.datatype;
    pin.direction = description.direction;
    pin.flags = description.flags;
    pin.member = description.variable_ptr;
    pin.default_text = description.default_text != nullptr ? description.default_text : "";
    pin.choices = description.type_options != nullptr ? description.type_options : "";
    return pin;
}

int32_t readValueText(const PinInfo& pin, const std::string& text) {
    if (const auto bits = read(pin, text)) {
        return *bits;
    }
    throw Error("pin \"" + pin.name + "\": \"" + text + "\" is no value of its type" +
                (pin.choices.empty() ? "" : " (choices " + pin.choices + ")"));
}

std::string valueText(int32_t datatype, int32_t bits) {
    if (datatype == DT_FLOAT) {
        char text[32];
        // Nine significant digits are enough to get the same float back: 0.1f is written as
        // "0.100000001".
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(std::bit_cast<float>(bits)));
        return text;
    }
    // An enum comes out as its number, not its label, and a bool as 0 or 1.
    return std::to_string(bits);
}

}  // namespace px::testing
