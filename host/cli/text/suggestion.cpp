/*
 * Picks the known name nearest to a mistyped one and phrases it as a question to append to a
 * message. closestName() derives a limit from the length of the text, measures each name with
 * editDistance() and gives up when different names tie. didYouMean() turns no match into an empty
 * string, so its result can be appended unconditionally.
 */
#include "text/suggestion.h"

#include <algorithm>
#include <cctype>

namespace pxcli {
namespace {

constexpr size_t kMaxTypo = 2;

// tolower() is undefined for negative values other than EOF, hence the cast to unsigned char.
char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits (change, insertion, removal) between the two texts, letter case aside.
size_t editDistance(const std::string& a, const std::string& b) {
    // One row of the edit table is enough: row[j] is the distance from the part of a handled so
    // far to the first j characters of b. The diagonal variable saves the old value that the next
    // column needs before it is overwritten.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const size_t change = diagonal + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::optional<std::string> closestName(const std::string& text,
                                       const std::vector<std::string>& names) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Texts of 1 or 2 characters allow no edits, 3 or 4 allow one, and 5 or more allow two. The
    // empty test above keeps size() - 1 from wrapping around.
    const size_t allowed = std::min(kMaxTypo, (text.size() - 1) / 2);
    std::optional<std::string> best;
    // Starting one above the limit means a name has to be within it to be taken at all.
    size_t best_distance = allowed + 1;
    bool tied = false;
    for (const std::string& name : names) {
        const size_t distance = editDistance(text, name);
        if (distance < best_distance) {
            best = name;
            best_distance = distance;
            tied = false;
        } else if (distance == best_distance && best && *best != name) {
            // The same name listed twice is no tie, and a closer name found later clears the flag.
            tied = true;
        }
    }
    return tied ? std::nullopt : best;
}

std::string didYouMean(const std::string& text, const std::vector<std::string>& names) {
    const auto name = closestName(text, names);
    return name ? "\ndid you mean \"" + *name + "\"?" : std::string();
}

}  // namespace pxcli
