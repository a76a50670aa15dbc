/*
 * Turns values and lists into text for messages and reports. The functions keep no state and
 * return new strings, so they can be called in any order. Both shortNumber() overloads go through
 * the shortest() template, which keeps the precision of the type it is given.
 */
#include "text/text_format.h"

#include <charconv>
#include <cstdio>
#include <unordered_map>

namespace pxcli {
namespace {

constexpr int kShortestBuffer = 64;

template <typename Number>
std::string shortest(Number value) {
    char text[kShortestBuffer];
    // to_chars() writes no terminating zero, so the string is cut at result.ptr. The shortest form
    // of a double takes at most 24 characters, which leaves the buffer ample room.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and miss the range test and
        // the two-digit format. As unsigned, the UTF-8 bytes of one accented letter come out as
        // "\xC3\xA9".
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", byte);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Widening to double first would expose the float's rounding: 0.1f gives "0.1" here but
// "0.10000000149011612" as a double.
std::string shortNumber(float value) { return shortest(value); }
std::string shortNumber(double value) { return shortest(value); }

std::string joined(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : separator) + items[i];
    }
    return out;
}

std::string counted(size_t count, const std::string& singular, const std::string& plural) {
    // Zero takes the plural, as in "0 channels".
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::vector<std::string> repeatsCounted(const std::vector<std::string>& lines) {
    std::vector<std::string> first;
    std::unordered_map<std::string, size_t> times;
    for (const std::string& line : lines) {
        // operator[] starts an unseen line at 0, so the old count is 0 exactly once for each
        // distinct line.
        if (times[line]++ == 0) {
            first.push_back(line);
        }
    }
    for (std::string& line : first) {
        // The count is looked up before the suffix is added, because the unchanged line is the
        // key.
        if (const size_t n = times[line]; n > 1) {
            line += " (" + std::to_string(n) + " times)";
        }
    }
    return first;
}

}  // namespace pxcli
