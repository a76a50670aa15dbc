// How a pin's default text (PXPinProperties::default_text) reads, by the pin's data type:
//
//   DT_ENUM              a choice's label or its value as the list writes it: "Power" or
//                        "1" in "Linear=0,Power=1"
//   DT_BOOL              "true", "on", "false", "off" or a whole number (non-zero is true)
//   DT_INT               a whole number within 32 bits
//   DT_FLOAT, DT_FSAMPLE a decimal number: "-60", "0.5", ".5", "1e-3"
//   DT_TEXT              any text
//
// Nothing around the value: no spaces, no unit. The host reads defaults with these
// functions, and a pin table that is a constant expression is checked with them when it
// compiles, so the two can never disagree.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "px_choices.h"
#include "px_codes.h"
#include "px_records.h"

// What a default text of the data type must be, in words.
constexpr const char* px_default_form(int32_t datatype) {
    switch (datatype) {
    case DT_ENUM:
        return "a choice's label or value";
    case DT_BOOL:
        return "true, on, false, off or a whole number";
    case DT_INT:
        return "a whole number within 32 bits";
    case DT_FLOAT:
    case DT_FSAMPLE:
        return "a decimal number within a float's range";
    default:
        return "any text";
    }
}

// A decimal number as a float default writes it: an optional sign, digits with an
// optional point (at least one digit), an optional exponent.
constexpr bool px_decimal_well_formed(std::string_view text) {
    size_t at = 0;
    const auto digits = [&] {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at - start;
    };
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
            ++at;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return at == text.size();
}

// The value a default text gives a pin that holds a whole number (DT_ENUM, DT_BOOL, DT_INT);
// nothing when it does not read. An enum's choices must be well formed.
constexpr std::optional<int32_t> px_read_whole_default(int32_t datatype, std::string_view text,
                                                       std::string_view choices) {
    switch (datatype) {
    case DT_ENUM:
        if (!px_choices_well_formed(choices)) {
            return std::nullopt;
        }
        return px_find_choice(choices, text);
    case DT_BOOL:
        if (text == "true" || text == "on") {
            return 1;
        }
        if (text == "false" || text == "off") {
            return 0;
        }
        if (const auto value = px_parse_choice_value(text)) {
            return *value != 0 ? 1 : 0;
        }
        return std::nullopt;
    case DT_INT:
        return px_parse_choice_value(text);
    default:
        return std::nullopt;
    }
}

// Whether a default text reads for the data type (with its choices for DT_ENUM).
constexpr bool px_default_reads(int32_t datatype, std::string_view text, std::string_view choices) {
    switch (datatype) {
    case DT_TEXT:
        return true;
    case DT_FLOAT:
    case DT_FSAMPLE:
        return px_decimal_well_formed(text);
    default:
        return px_read_whole_default(datatype, text, choices).has_value();
    }
}

// The 32 bits a pin starts with for its default text (float bits for DT_FLOAT and
// DT_FSAMPLE); nothing when the pin has no default, when it does not read, or for a float
// beyond a float's range. Every host of ours reads defaults through this.
inline std::optional<int32_t> px_read_default(const PXPinProperties& pin) {
    if (pin.default_text == nullptr) {
        return std::nullopt;
    }
    const std::string_view text = pin.default_text;
    const std::string_view choices =
        pin.type_options != nullptr ? pin.type_options : std::string_view();
    if (!px_default_reads(pin.datatype, text, choices)) {
        return std::nullopt;
    }
    if (pin.datatype == DT_FLOAT || pin.datatype == DT_FSAMPLE) {
        const float value = std::strtof(pin.default_text, nullptr);
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
        int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    return px_read_whole_default(pin.datatype, text, choices);
}
