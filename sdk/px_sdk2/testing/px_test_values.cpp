#include "px_test_values.h"

#include <bit>
#include <cstdio>
#include <optional>

#include "px_choices.h"
#include "px_codes.h"
#include "px_pin_values.h"
#include "px_test_plugin.h"

namespace px::testing {
namespace {

// A choice by its label or its value when the pin has a list; otherwise as every host
// reads a value text.
std::optional<int32_t> read(const PinInfo& pin, const std::string& text) {
    if (pin.datatype == DT_ENUM && !pin.choices.empty()) {
        return px_find_choice(pin.choices, text);
    }
    return px_parse_value(pin.datatype, text);
}

}  // namespace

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
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(std::bit_cast<float>(bits)));
        return text;
    }
    return std::to_string(bits);
}

}  // namespace px::testing
