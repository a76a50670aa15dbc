/*
 * Turns arbitrary bytes into text that JSON and XML can carry, without dropping any of them. Both
 * jsonString and xmlText first pass their input through validUtf8, which walks it sequence by
 * sequence and spells out the bytes that fit none. They can then work byte by byte, because the
 * characters they escape are ASCII or a complete three-byte sequence. The functions keep no state
 * between calls.
 */
#include "validate/markup.h"

#include <cstdio>

namespace pxcli::validate {
namespace {

std::string hexEscape(unsigned char byte) {
    // Four characters and the terminating null, as in \xFF.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `at`, or 0 (overlong forms, surrogates
// and code points past U+10FFFF are not well formed).
size_t sequenceLength(const std::string& text, size_t at) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and pass
    // the ASCII test below.
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    // The range allowed for the second byte. Only that byte is narrowed by certain lead bytes;
    // later ones may be any continuation byte.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte under 0xA0 would be overlong, and after 0xED one above 0x9F
        // would start a surrogate, U+D800 or higher. The limits for 0xF0 and 0xF4 below likewise
        // keep out overlong forms and values past U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test must come first: it keeps the reads inside the text when a sequence is cut
    // off at its end.
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!continuation(byte(at + i))) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string validUtf8(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = sequenceLength(text, at);
        // Only one byte is skipped, so decoding resumes at the very next one: the bytes E2 41
        // become \xE2 followed by A, and the A is kept.
        if (length == 0) {
            out += hexEscape(static_cast<unsigned char>(text[at]));
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

// A backslash that validUtf8 wrote is escaped again here, so a stray byte FF is stored as \\xFF
// and a JSON reader gets back the text \xFF.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : validUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string xmlText(const std::string& text, bool attribute) {
    // U+FFFE and U+FFFF are valid UTF-8 but not XML characters.
    constexpr const char* kNonCharacters[] = {"\xEF\xBF\xBE", "\xEF\xBF\xBF"};
    const std::string valid = validUtf8(text);
    std::string out;
    for (size_t at = 0; at < valid.size(); ++at) {
        const char c = valid[at];
        const auto byte = static_cast<unsigned char>(c);
        bool non_character = false;
        for (const char* sequence : kNonCharacters) {
            // Near the end compare() takes just the bytes that are left, which then differ from
            // the three-byte sequence, so no length test is needed.
            non_character = non_character || valid.compare(at, 3, sequence) == 0;
        }
        if (non_character) {
            for (size_t i = 0; i < 3; ++i) {
                out += hexEscape(static_cast<unsigned char>(valid[at + i]));
            }
            // The loop's own increment adds the third step.
            at += 2;
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '\r' || ((c == '\n' || c == '\t') && attribute)) {
            // This must precede the control character test, which would also catch a carriage
            // return. It is written as &#13; even in element content, since XML parsers turn a raw
            // one into a line feed.
            out += "&#" + std::to_string(byte) + ";";
        } else if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) {
            out += hexEscape(byte);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace pxcli::validate
