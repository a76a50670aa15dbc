/*
 * Prints a header and its rows in one of two layouts. The aligned layout takes two passes, one to
 * find the width of each column and one to print, since a late row can widen a column. The
 * Markdown layout needs no widths and writes row by row. Printing leaves the table unchanged, so
 * both can be used on the same one.
 */
#include "text/text_table.h"

#include <algorithm>

namespace pxcli {
namespace {

constexpr const char* kColumnGap = "  ";

std::string markdownCell(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // A bare "|" would end the cell early. Both branches are strings so that the conditional
        // has one type.
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    }
    return out;
}

void printMarkdownRow(std::ostream& out, const std::vector<std::string>& cells) {
    out << '|';
    for (const std::string& cell : cells) {
        out << ' ' << markdownCell(cell) << " |";
    }
    out << '\n';
}

}  // namespace

void TextTable::printAligned(std::ostream& out, const std::string& indent) const {
    std::vector<size_t> widths(m_header.size(), 0);
    // Widths start at 0 and only grow, and the header is measured like any row, so a long title
    // widens its column too.
    const auto measure = [&widths](const std::vector<std::string>& row) {
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    };
    measure(m_header);
    std::for_each(m_rows.begin(), m_rows.end(), measure);
    const auto print = [&](const std::vector<std::string>& row) {
        std::string line = indent;
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // The last cell gets neither padding nor gap, so no trailing spaces are added. In a
            // column 6 wide, "Gain" is followed by 2 spaces of padding and the 2 of the gap.
            if (c + 1 < row.size()) {
                line += std::string(widths[c] - row[c].size(), ' ') + kColumnGap;
            }
        }
        out << line << '\n';
    };
    print(m_header);
    std::for_each(m_rows.begin(), m_rows.end(), print);
}

void TextTable::printMarkdown(std::ostream& out) const {
    printMarkdownRow(out, m_header);
    // The delimiter row has one cell per header cell, as Markdown requires before it recognises a
    // table.
    out << '|';
    for (size_t c = 0; c < m_header.size(); ++c) {
        out << " --- |";
    }
    out << '\n';
    for (const auto& row : m_rows) {
        printMarkdownRow(out, row);
    }
}

}  // namespace pxcli
