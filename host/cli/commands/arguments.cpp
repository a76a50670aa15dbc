/*
 * Turns a command's words into checked options and positional words, then answers typed questions
 * about them. The Arguments constructor takes the words in turn: it expands a short form, finds
 * the option's row, checks the value against it and stores name and value as text. The reading
 * methods search those stored pairs, and whole and number parse the text again, bringing in the
 * row's default. Positional words are merely collected at first; their count is checked once the
 * command calls expectPositional with its synopsis. Mistakes in the typed words are reported as
 * UsageError.
 */
#include "commands/arguments.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "text/cli_error.h"
#include "text/suggestion.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

constexpr const char* kOptionPrefix = "--";

// Ends the last required name of a synopsis when that word may be given more than once.
constexpr const char* kRepeated = "...";

// Names are compared without the leading dashes; null when no row matches, which the callers turn
// into their own error.
const OptionUsage* findRow(const std::vector<const OptionUsage*>& rows, const std::string& name) {
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&name](const OptionUsage* o) { return name == o->name; });
    return found != rows.end() ? *found : nullptr;
}

// The empty alias of an option without a short form is skipped, so an empty word on the command
// line never matches one.
const OptionUsage* findAlias(const std::vector<const OptionUsage*>& rows, const std::string& word) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&word](const OptionUsage* o) {
        return !o->alias.empty() && word == o->alias;
    });
    return found != rows.end() ? *found : nullptr;
}

// "16, 24 or 32".
std::string choiceList(const std::vector<std::string>& choices) {
    std::string out;
    for (size_t i = 0; i < choices.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    }
    return out;
}

// "1 to 1048576 Hz".
std::string rangeText(const OptionUsage& option) {
    return shortNumber(option.least) + " to " + shortNumber(option.most) +
           (option.unit.empty() ? "" : " " + option.unit);
}

// The range includes both ends. A choice is exempt from the check here, since checkValue compares
// typed text with the list of choices instead.
int64_t wholeValue(const OptionUsage& option, const std::string& typed) {
    // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number look unreadable.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(typed.c_str(), &end, 10);
    // For "12x" the parse stops at the x, so *end is not the terminator. Empty text does end at
    // the terminator, hence its own test.
    const bool read = !typed.empty() && *end == '\0' && errno == 0;
    if (option.kind != OptionKind::kChoice &&
        (!read || static_cast<double>(parsed) < option.least ||
         static_cast<double>(parsed) > option.most)) {
        throw UsageError("--" + option.name + " wants a whole number from " + rangeText(option) +
                         ", not \"" + typed + "\"");
    }
    return parsed;
}

double numberValue(const OptionUsage& option, const std::string& typed) {
    char* end = nullptr;
    const double parsed = std::strtod(typed.c_str(), &end);
    // strtod also accepts "nan" and "inf", and turns an overflow such as 1e999 into infinity;
    // isfinite refuses all three. NaN would otherwise pass, as both range comparisons are false
    // for it.
    if (typed.empty() || *end != '\0' || !std::isfinite(parsed) || parsed < option.least ||
        parsed > option.most) {
        throw UsageError("--" + option.name + " wants a number from " + rangeText(option) +
                         ", not \"" + typed + "\"");
    }
    return parsed;
}

// Throws UsageError for a value out of its option's type, range or choices.
void checkValue(const OptionUsage& option, const std::string& text) {
    switch (option.kind) {
    case OptionKind::kWhole:
        wholeValue(option, text);
        break;
    case OptionKind::kNumber:
        numberValue(option, text);
        break;
    case OptionKind::kChoice:
        if (std::find(option.choices.begin(), option.choices.end(), text) == option.choices.end()) {
            throw UsageError("--" + option.name + " takes " + choiceList(option.choices) +
                             ", not " + text);
        }
        break;
    case OptionKind::kFlag:
    case OptionKind::kText:
        break;
    }
}

// An optional positional word of a synopsis: one bracketed name, such as "[IN]".
bool isOptionalName(const std::string& word) {
    // The length test refuses "[]", and the letter test refuses "[--rate]", so a bracketed option
    // is not taken for a positional word.
    return word.size() > 2 && word.front() == '[' && word.back() == ']' &&
           std::all_of(word.begin() + 1, word.end() - 1,
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

// Both lists keep the order of the synopsis. Optional names lose their brackets, while a required
// name keeps its trailing dots for expectPositional to see.
struct PositionalNames {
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
        // Taken before the depth is updated, so that the closing word of a group, such as "N]" in
        // "[--rate N]", still counts as inside it.
        const bool outside = depth == 0 && word.front() != '[';
        // Such a word opens and closes its own bracket, so skipping the depth count below leaves
        // the depth right.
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
        // An option outside brackets is taken to have a value: in "--out FILE PLUGIN", FILE is
        // passed over and PLUGIN becomes a required name.
        if (word.rfind(kOptionPrefix, 0) == 0) {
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

// Builds the text in a fixed order: help, range for numeric kinds, the command's note, then the
// default. A default value takes precedence over a default note.
std::string optionMeaning(const OptionUse& use) {
    const OptionUsage& option = *use.row;
    std::string text = option.help;
    if (option.kind == OptionKind::kWhole || option.kind == OptionKind::kNumber) {
        text += ", " + rangeText(option);
    }
    if (!use.note.empty()) {
        text += "; " + use.note;
    }
    if (!option.default_value.empty()) {
        text += " (default " + option.default_value + ")";
    } else if (!option.default_note.empty()) {
        text += " (default: " + option.default_note + ")";
    }
    return text;
}

Arguments::Arguments(const std::vector<std::string>& words, std::span<const OptionUse> options) {
    for (const OptionUse& use : options) {
        // Only the pointer is kept, and the reading methods follow it later, so the rows must
        // outlive this object.
        m_rows.push_back(use.row);
    }
    const std::vector<const OptionUsage*>& rows = m_rows;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        // Rewriting a short form as "--name" lets the rest of the loop handle one spelling, and
        // stores the long name that the reading methods search for.
        if (const OptionUsage* aliased = findAlias(rows, word)) {
            word = kOptionPrefix + aliased->name;
        }
        if (word.rfind(kOptionPrefix, 0) != 0) {
            m_positional.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        std::optional<std::string> inline_value;
        // Splits at the first equals sign, so "--set=gain=0.5" gives the name "set" and the value
        // "gain=0.5".
        if (const size_t equals = name.find('='); equals != std::string::npos) {
            inline_value = name.substr(equals + 1);
            name.resize(equals);
        }
        const OptionUsage* spec = findRow(rows, name);
        if (spec == nullptr) {
            std::vector<std::string> known;
            for (const OptionUsage* option : rows) {
                known.push_back(kOptionPrefix + option->name);
            }
            throw UsageError("unknown option " + word + didYouMean(word, known));
        }
        if (spec->value.empty()) {
            // Tests whether a value was written at all, so "--name=" with nothing after it is
            // refused too.
            if (inline_value) {
                throw UsageError("option --" + name + " takes no value");
            }
            m_options.emplace_back(name, "");
            continue;
        }
        if (!inline_value && i + 1 >= words.size()) {
            throw UsageError("option --" + name + " needs a value");
        }
        // The next word is consumed whatever it starts with, which lets a negative number such as
        // -3 be a value.
        const std::string text = inline_value ? *inline_value : words[++i];
        // Checking here refuses a bad value even when the command never reads that option.
        checkValue(*spec, text);
        m_options.emplace_back(name, text);
    }
}

void Arguments::expectPositional(const std::string& synopsis) const {
    const PositionalNames all = positionalNames(synopsis);
    const std::vector<std::string>& names = all.required;
    const bool repeated = !names.empty() && names.back().ends_with(kRepeated);
    if (m_positional.size() < names.size()) {
        // With two names and one word given, index 1 is the first name left without a word.
        std::string name = names[m_positional.size()];
        if (name.ends_with(kRepeated)) {
            name.resize(name.size() - std::string(kRepeated).size());
        }
        throw UsageError("missing argument " + name);
    }
    // Two required and one optional name allow three words; a fourth, at index 3, is the one
    // reported. A repeated last name lifts this limit.
    const size_t most = names.size() + all.optional.size();
    if (m_positional.size() > most && !repeated) {
        throw UsageError("extra argument \"" + m_positional[most] + "\"");
    }
}

bool Arguments::flag(const std::string& name) const {
    return std::any_of(m_options.begin(), m_options.end(),
                       [&name](const auto& o) { return o.first == name; });
}

// A later value overrides an earlier one: "--rate 44100 --rate 48000" gives 48000.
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

// A name missing from the table is a mistake in the program, not in what was typed, hence
// logic_error rather than UsageError.
const OptionUsage& Arguments::row(const std::string& name) const {
    const OptionUsage* found = findRow(m_rows, name);
    if (found == nullptr) {
        throw std::logic_error("no option --" + name + " in the command's table");
    }
    return *found;
}

// Typed text wins over the row's default, and the default passes through the same parse and range
// check. Empty only when there is neither.
std::optional<int64_t> Arguments::whole(const std::string& name) const {
    const OptionUsage& option = row(name);
    const std::optional<std::string> text = value(name);
    if (!text && option.default_value.empty()) {
        return std::nullopt;
    }
    return wholeValue(option, text ? *text : option.default_value);
}

std::optional<double> Arguments::number(const std::string& name) const {
    const OptionUsage& option = row(name);
    const std::optional<std::string> text = value(name);
    if (!text && option.default_value.empty()) {
        return std::nullopt;
    }
    return numberValue(option, text ? *text : option.default_value);
}

// The fallback counts only when the row has no default value either, and is returned without a
// range check.
int64_t Arguments::whole(const std::string& name, int64_t fallback) const {
    return whole(name).value_or(fallback);
}

double Arguments::number(const std::string& name, double fallback) const {
    return number(name).value_or(fallback);
}

// Reports the first matching option in typed order; defaults never trigger it, as only given
// options are stored. The text of for_what completes the message after "is".
void Arguments::refuseMode(OptionMode mode, const std::string& for_what) const {
    for (const auto& [name, text] : m_options) {
        if (row(name).mode == mode) {
            throw UsageError("--" + name + " is " + for_what);
        }
    }
}

}  // namespace pxcli
