// A value pin's value as every host reads it: from a text (a default text, a setting) into
// the 32 bits a host keeps for the pin, and between those bits and the pin's bound member.
//
// The bits: float bits for DT_FLOAT, the integer for DT_INT and DT_ENUM, 0 or 1 for DT_BOOL.
// The member: a float or signed 32-bit integer, a 16-bit enum value, an 8-bit bool.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "px_choices.h"
#include "px_codes.h"
#include "px_default_text.h"

// The pin's bits for `text`; nothing when the text is no value of the type. A bool reads
// true, on, false, off or a number (non-zero is true); an enum its value (a host that
// knows the choices looks a label up first, px_find_choice).
inline std::optional<int32_t> px_parse_value(int32_t datatype, const std::string& text) {
    switch (datatype) {
    case DT_FLOAT: {
        if (text.empty()) {
            return std::nullopt;
        }
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        if (*end != '\0') {
            return std::nullopt;
        }
        int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    case DT_BOOL:
    case DT_INT:
        return px_read_whole_default(datatype, text, {});
    case DT_ENUM:
        return px_parse_choice_value(text);
    default:
        return std::nullopt;
    }
}

// Writes the bits into a value pin's bound member, in its type's width; other types are
// left alone.
inline void px_write_member(int32_t datatype, void* member, int32_t bits) {
    switch (datatype) {
    case DT_FLOAT:
    case DT_INT:
        std::memcpy(member, &bits, sizeof bits);
        break;
    case DT_ENUM: {
        const auto value = static_cast<int16_t>(bits);
        std::memcpy(member, &value, sizeof value);
        break;
    }
    case DT_BOOL: {
        const bool value = bits != 0;
        std::memcpy(member, &value, sizeof value);
        break;
    }
    default:
        break;
    }
}

// The bits a value pin's bound member holds (an enum widened); 0 for other types.
inline int32_t px_read_member(int32_t datatype, const void* member) {
    switch (datatype) {
    case DT_BOOL: {
        bool value = false;
        std::memcpy(&value, member, sizeof value);
        return value ? 1 : 0;
    }
    case DT_ENUM: {
        int16_t value = 0;
        std::memcpy(&value, member, sizeof value);
        return value;
    }
    case DT_FLOAT:
    case DT_INT: {
        int32_t bits = 0;
        std::memcpy(&bits, member, sizeof bits);
        return bits;
    }
    default:
        return 0;
    }
}
