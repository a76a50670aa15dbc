/*
 * Lays out a command's usage text within 88 columns and holds the verbosity level that the
 * commands share. Two wrappers keep a running column: one breaks free text at whitespace, the
 * other breaks a synopsis without splitting a bracketed group. The help printer uses both and
 * tells each the column its text starts at, so the first line is measured together with what
 * already stands before it.
 */
#include "commands/command_usage.h"

#include <sstream>
#include <vector>

namespace pxcli {
namespace {
constexpr size_t kLineWidth = 88;
constexpr size_t kContinuationIndent = 7;
constexpr const char* kGuide =
    "man pxhost and pxhost.md among the guides (docs/ of the sources, share/doc/px-sdk2/ of "
    "an installed kit)";
constexpr size_t kMeaningColumn = 22;

// Normal until setVerbosity() is called; a plain variable with no locking of its own.
Verbosity g_verbosity = Verbosity::kNormal;

// Words of a synopsis, an optional group in brackets kept whole: "[--set PIN=VALUE]...".
std::vector<std::string> synopsisWords(const std::string& synopsis) {
    std::vector<std::string> words;
    std::string word;
    int depth = 0;
    for (const char c : synopsis) {
        if (c == ' ' && depth == 0) {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
            continue;
        }
        // Spaces split only at depth 0, so "FILE [--frames N]" gives two words, and a "..." right
        // after the "]" stays with its group.
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        word += c;
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}
}  // namespace

std::string wrapped(const std::string& text, size_t indent) {
    std::string out;
    size_t column = indent;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (!out.empty()) {
            // At column 80 a word of 7 still fits (80 + 1 + 7 = 88), one of 8 moves down. A word
            // longer than the line is never cut and overruns it.
            const bool fits = column + 1 + word.size() <= kLineWidth;
            out += fits ? std::string(" ") : '\n' + std::string(indent, ' ');
            column = fits ? column + 1 : indent;
        }
        out += word;
        column += word.size();
    }
    return out;
}
std::string wrappedSynopsis(const CommandUsage& usage, size_t indent, bool with_program) {
    std::string text;
    size_t column = indent;
    std::vector<std::string> words = synopsisWords(usage.synopsis);
    if (!with_program) {
        // Drops the program's name, so the synopsis must hold at least one word.
        words.erase(words.begin());
    }
    for (const std::string& word : words) {
        const bool first = text.empty();
        if (!first && column + 1 + word.size() > kLineWidth) {
            // After "usage: " the indent is 7, so continuation lines start at column 14.
            text += '\n' + std::string(indent + kContinuationIndent, ' ');
            column = indent + kContinuationIndent;
        } else if (!first) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    return text;
}

void printCommandHelp(std::ostream& out, const CommandUsage& usage) {
    out << "usage: " << wrappedSynopsis(usage, std::string("usage: ").size()) << "\n\n"
        << usage.summary << ".\n";
    if (!usage.options.empty()) {
        out << "\noptions:\n";
    }
    for (const OptionUse& use : usage.options) {
        const OptionUsage& option = *use.row;
        std::string head = "  " + (option.alias.empty() ? "" : option.alias + ", ") + "--" +
                           option.name + (option.value.empty() ? "" : " " + option.value);
        // A long option name gets its meaning on the next line rather than out of line.
        head = head.size() < kMeaningColumn ? head + std::string(kMeaningColumn - head.size(), ' ')
                                            : head + '\n' + std::string(kMeaningColumn, ' ');
        // The indent matches the padded head, which lines up every continuation line under the
        // meaning's first word.
        out << head << wrapped(optionMeaning(use), kMeaningColumn) << '\n';
    }
    out << "\n-q and -v, anywhere, make any command say less or more.\n\nexample:\n  "
        << usage.example << "\n\n"
        << wrapped(std::string("The full description is in ") + kGuide + ".", 0) << '\n';
}

Verbosity verbosity() { return g_verbosity; }
void setVerbosity(Verbosity level) { g_verbosity = level; }

}  // namespace pxcli
