/*
 * Sorts a command's words into positional words and name/value option pairs when the object is
 * built, then answers lookups from those two lists. The option table decides whether an option
 * takes a value, so a word after an option belongs to it only if the table says so. Positional
 * words are accepted unchecked at first; expectPositional later compares their number with the
 * names it reads out of a synopsis. Numeric lookups go through value() and convert the text only
 * when asked, so a malformed number is reported at that point. Bad input ends in a UsageError.
 */
#include "arguments.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "cli_error.h"
#include "text/suggestion.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

constexpr const char* kOptionPrefix = "--";

constexpr const char* kRepeated = "...";

// The result points into `options`, so it is usable only while that vector lives unchanged.
const OptionUsage* findSpec(const std::vector<OptionUsage>& options, const std::string& name) {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&name](const OptionUsage& o) { return name == o.name; });
    return found != options.end() ? &*found : nullptr;
}

const OptionUsage* findAlias(const std::vector<OptionUsage>& options, const std::string& word) {
    const auto found = std::find_if(options.begin(), options.end(), [&word](const OptionUsage& o) {
        // Without the empty test, an empty word would match the first option that has no short
        // form.
        return !o.alias.empty() && word == o.alias;
    });
    return found != options.end() ? &*found : nullptr;
}

// An optional positional word of a synopsis: one bracketed name, such as "[IN]".
bool isOptionalName(const std::string& word) {
    return word.size() > 2 && word.front() == '[' && word.back() == ']' &&
           std::all_of(word.begin() + 1, word.end() - 1,
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

struct PositionalNames {
    // A repeatable name keeps its trailing "..." here, which expectPositional looks for.
    std::vector<std::string> required;
    std::vector<std::string> optional;
};

// The names of a synopsis' positional words: those outside brackets that are neither an
// option nor an option's value, after the program's and the command's names, and the
// optional ones that follow them in brackets.
PositionalNames positionalNames(const std::string& synopsis) {
    PositionalNames names;
    std::istringstream words(synopsis);
    std::string word;
    int depth = 0;
    bool option_value = false;
    for (size_t i = 0; words >> word; ++i) {
        // Taken before the brackets of this word are counted, so that in "[--rate N]" the closing
        // "N]" still counts as inside.
        const bool outside = depth == 0 && word.front() != '[';
        if (i >= 2 && depth == 0 && isOptionalName(word)) {
            names.optional.push_back(word.substr(1, word.size() - 2));
            continue;
        }
        for (const char c : word) {
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        }
        if (i < 2 || !outside) {
            continue;
        }
        if (word.rfind(kOptionPrefix, 0) == 0) {
            // An option outside brackets is assumed to have a value: in "--out FILE PLUGIN", FILE
            // is passed over and PLUGIN is required.
            option_value = true;
        } else if (option_value) {
            option_value = false;
        } else {
            names.required.push_back(word);
        }
    }
    return names;
}

}  // namespace

Arguments::Arguments(const std::vector<std::string>& words,
                     const std::vector<OptionUsage>& options) {
    for (size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        // Only a whole word matches a short form, so "-t=5" is not expanded and ends up
        // positional, as does a word like "-5".
        if (const OptionUsage* aliased = findAlias(options, word)) {
            word = kOptionPrefix + aliased->name;
        }
        if (word.rfind(kOptionPrefix, 0) != 0) {
            m_positional.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        std::optional<std::string> inline_value;
        // Splits at the first "=", so "--set=a=b" gives the name "set" and the value "a=b";
        // "--set=" gives an empty value, which still counts as given.
        if (const size_t equals = name.find('='); equals != std::string::npos) {
            inline_value = name.substr(equals + 1);
            name.resize(equals);
        }
        const OptionUsage* spec = findSpec(options, name);
        if (spec == nullptr) {
            std::vector<std::string> known;
            for (const OptionUsage& option : options) {
                known.push_back(kOptionPrefix + option.name);
            }
            throw UsageError("unknown option " + word + didYouMean(word, known));
        }
        if (spec->value.empty()) {
            if (inline_value) {
                throw UsageError("option --" + name + " takes no value");
            }
            // The empty text is a placeholder; the entry itself is what flag() looks for.
            m_options.emplace_back(name, "");
            continue;
        }
        if (inline_value) {
            m_options.emplace_back(name, *inline_value);
        } else if (i + 1 < words.size()) {
            // The next word is taken as it stands, even if it starts with "--", and the increment
            // keeps the loop from reading it again.
            m_options.emplace_back(name, words[++i]);
        } else {
            throw UsageError("option --" + name + " needs a value");
        }
    }
}

void Arguments::expectPositional(const std::string& synopsis) const {
    const PositionalNames all = positionalNames(synopsis);
    const std::vector<std::string>& names = all.required;
    const bool repeated = !names.empty() && names.back().ends_with(kRepeated);
    if (m_positional.size() < names.size()) {
        // Names are filled from the left, so the count of words given is the index of the first
        // missing name.
        std::string name = names[m_positional.size()];
        if (name.ends_with(kRepeated)) {
            name.resize(name.size() - std::string(kRepeated).size());
        }
        throw UsageError("missing argument " + name);
    }
    // With two required names and one optional, three words pass and the fourth, at index 3, is
    // reported.
    const size_t most = names.size() + all.optional.size();
    if (m_positional.size() > most && !repeated) {
        throw UsageError("extra argument \"" + m_positional[most] + "\"");
    }
}

bool Arguments::flag(const std::string& name) const {
    return std::any_of(m_options.begin(), m_options.end(),
                       [&name](const auto& o) { return o.first == name; });
}

std::optional<std::string> Arguments::value(const std::string& name) const {
    std::optional<std::string> last;
    for (const auto& [key, text] : m_options) {
        if (key == name) {
            last = text;
        }
    }
    return last;
}

std::vector<std::string> Arguments::values(const std::string& name) const {
    std::vector<std::string> all;
    for (const auto& [key, text] : m_options) {
        if (key == name) {
            all.push_back(text);
        }
    }
    return all;
}

int64_t Arguments::integer(const std::string& name, int64_t fallback, int64_t least,
                           int64_t most) const {
    const auto text = value(name);
    if (!text) {
        return fallback;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text->c_str(), &end, 10);
    // Empty text needs its own test: it parses as 0 with `end` at the terminator. The `end` test
    // rejects trailing characters, as in "12x". The fallback above is returned without a range
    // check.
    if (text->empty() || *end != '\0' || errno != 0 || parsed < least || parsed > most) {
        throw UsageError("--" + name + " wants a whole number from " + std::to_string(least) +
                         " to " + std::to_string(most) + ", not \"" + *text + "\"");
    }
    return parsed;
}

double Arguments::real(const std::string& name, double fallback, double least, double most) const {
    const auto text = value(name);
    if (!text) {
        return fallback;
    }
    char* end = nullptr;
    const double parsed = std::strtod(text->c_str(), &end);
    // The finite test also stops "nan", which would pass both range comparisons because they are
    // false for it, and overflow, which strtod returns as infinity.
    if (text->empty() || *end != '\0' || !std::isfinite(parsed) || parsed < least ||
        parsed > most) {
        throw UsageError("--" + name + " wants a number from " + shortNumber(least) + " to " +
                         shortNumber(most) + ", not \"" + *text + "\"");
    }
    return parsed;
}

}  // namespace pxcli
