// The list of choices of a DT_ENUM pin (PXPinProperties::type_options).
//
// "label=value,...", for example "OFF=0,ON=1" or "Left 2 Right=0,Right 2 Left=1".
// Every item is a non-empty label (any characters but ',' and '='), one '=' and a
// whole number: an optional sign and decimal digits, within 32 bits, nothing around
// it. Items are separated by single commas; an empty list or an empty item is
// malformed. The bound member of the pin holds the chosen item's value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct PXChoice {
    std::string_view label;
    std::string_view value_text;  // the value as the list writes it
    int32_t value;
};

// A whole number within 32 bits, written as the list writes values.
constexpr std::optional<int32_t> px_parse_choice_value(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Accumulated as a negative number, whose range reaches INT32_MIN.
    int64_t magnitude = 0;
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kLimit) {
            return std::nullopt;
        }
    }
    if (!negative && magnitude == kLimit) {
        return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// One item "label=value"; nothing when it is malformed.
constexpr std::optional<PXChoice> px_parse_choice(std::string_view item) {
    const size_t equals = item.find('=');
    if (equals == 0 || equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view value_text = item.substr(equals + 1);
    const auto value = px_parse_choice_value(value_text);
    if (!value) {
        return std::nullopt;
    }
    return PXChoice{item.substr(0, equals), value_text, *value};
}

// Calls visit(const PXChoice&) for every well-formed item, in list order, skipping
// malformed ones. Answers whether the whole list is well formed.
template <typename Visit>
constexpr bool px_for_each_choice(std::string_view list, Visit&& visit) {
    bool well_formed = true;
    for (;;) {
        const size_t comma = list.find(',');
        if (const auto choice = px_parse_choice(list.substr(0, comma))) {
            visit(*choice);
        } else {
            well_formed = false;
        }
        if (comma == std::string_view::npos) {
            return well_formed;
        }
        list.remove_prefix(comma + 1);
    }
}

constexpr bool px_choices_well_formed(std::string_view list) {
    return px_for_each_choice(list, [](const PXChoice&) {});
}

// The value of the first item whose label, or whose value as written, is `text`.
constexpr std::optional<int32_t> px_find_choice(std::string_view list, std::string_view text) {
    bool found = false;
    int32_t value = 0;
    px_for_each_choice(list, [&](const PXChoice& choice) {
        if (!found && (choice.label == text || choice.value_text == text)) {
            found = true;
            value = choice.value;
        }
    });
    return found ? std::optional<int32_t>(value) : std::nullopt;
}
