/*
 * Streams JSON directly to the output, with no document held in memory. Keys, scalars and opening
 * brackets all pass through nextLine(), which uses the stack of open containers and the after-key
 * flag to choose comma, line break and indentation. Calls to open() and close() must pair up,
 * since close() pops that stack unchecked.
 */
#include "validate/json_writer.h"

#include <cmath>
#include <cstdio>

#include "validate/markup.h"

namespace pxcli::validate {
namespace {
constexpr const char* kIndent = "  ";
}  // namespace

void JsonWriter::key(const std::string& name) {
    nextLine();
    m_out << jsonString(name) << ": ";
    m_after_key = true;
}

void JsonWriter::value(const std::string& text) { scalar(jsonString(text)); }

void JsonWriter::value(float number) {
    if (std::isnan(number)) {
        value("NaN");
    } else if (std::isinf(number)) {
        value(number > 0 ? "inf" : "-inf");
    } else {
        char text[32];
        // For example, 0.1f is written as 0.100000001.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(number));
        scalar(text);
    }
}

void JsonWriter::nextLine() {
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    if (!m_empty.empty()) {
        // The comma goes before the next item, as nobody knows yet whether an item is the last.
        m_out << (m_empty.back() ? "\n" : ",\n");
        m_empty.back() = false;
        for (size_t i = 0; i < m_empty.size(); ++i) {
            m_out << kIndent;
        }
    }
}

void JsonWriter::scalar(const std::string& text) {
    nextLine();
    m_out << text;
}

void JsonWriter::open(char bracket) {
    nextLine();
    m_out << bracket;
    m_empty.push_back(true);
}

void JsonWriter::close(char bracket) {
    const bool empty = m_empty.back();
    m_empty.pop_back();
    if (!empty) {
        m_out << '\n';
        for (size_t i = 0; i < m_empty.size(); ++i) {
            m_out << kIndent;
        }
    }
    m_out << bracket;
}

}  // namespace pxcli::validate
