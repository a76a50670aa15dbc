// A table of texts, printed with aligned columns or as a Markdown table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pxcli {

class TextTable {
public:
    explicit TextTable(std::vector<std::string> header) : m_header(std::move(header)) {}
    void add(std::vector<std::string> row) { m_rows.push_back(std::move(row)); }

    // Columns padded to their widest cell, two spaces apart, `indent` before each line.
    void printAligned(std::ostream& out, const std::string& indent = "") const;
    // A GitHub-flavoured Markdown table; "|" in cells is escaped.
    void printMarkdown(std::ostream& out) const;

private:
    std::vector<std::string> m_header;
    std::vector<std::vector<std::string>> m_rows;
};

}  // namespace pxcli
