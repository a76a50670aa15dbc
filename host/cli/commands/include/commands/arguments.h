// A command's arguments: positional words and --options, checked against what the
// command accepts and read through the options' own types and bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pxcli {

// What an option's value is, which decides how it is read and bounded.
enum class OptionKind {
    kFlag,    // no value
    kText,    // any text: a file, a name, PIN=VALUE
    kWhole,   // a whole number within [least, most]
    kNumber,  // a finite number within [least, most]
    kChoice,  // one of `choices`
};

// The runs an option belongs to, for a command that plays offline, live or on a panel.
enum class OptionMode { kAny, kOffline, kLive, kPanel };

// One option: what the parser, --help, the manual page and the shell completion know of it.
struct OptionUsage {
    std::string name{};   // without the leading "--"
    std::string value{};  // what its value is ("N", "FILE"); empty for a flag
    std::string help{};   // what it does, without its range or default
    OptionKind kind = OptionKind::kFlag;
    double least = 0.0;  // bounds of a kWhole or kNumber value
    double most = 0.0;
    std::string unit{};                  // of a number ("Hz", "s"), or empty
    std::string default_value{};         // the value taken when absent, or empty
    std::string default_note{};          // or what decides it when it is not one value
    std::vector<std::string> choices{};  // the values of a kChoice option
    OptionMode mode = OptionMode::kAny;
    std::string alias{};  // a short form ("-t"), or empty
};

// An option as one command takes it: the shared row and what that command adds to its help.
struct OptionUse {
    OptionUse(const OptionUsage* option, std::string remark = "")
        : row(option), note(std::move(remark)) {}

    const OptionUsage* row;
    std::string note;
};

// The help an option prints: its text, the command's note, range and default.
std::string optionMeaning(const OptionUse& use);

class Arguments {
public:
    // Throws UsageError for an option the command does not know or a missing value.
    Arguments(const std::vector<std::string>& words, std::span<const OptionUse> options);

    const std::vector<std::string>& positional() const { return m_positional; }
    // Throws UsageError naming the first missing or extra positional word, against the
    // names a synopsis gives them ("PLUGIN MODULE IN OUT", "PLUGIN..." for one or more).
    void expectPositional(const std::string& synopsis) const;

    // Whether the option was given at all (a flag, or an option with a value).
    bool flag(const std::string& name) const;
    // The last value given for the option, if any.
    std::optional<std::string> value(const std::string& name) const;
    // Every value given for a repeatable option, in order.
    std::vector<std::string> values(const std::string& name) const;

    // Values read by the option's row; throw UsageError when the text is out of its type
    // or bounds. Without a value given: the row's default, else nothing.
    std::optional<int64_t> whole(const std::string& name) const;
    std::optional<double> number(const std::string& name) const;
    int64_t whole(const std::string& name, int64_t fallback) const;
    double number(const std::string& name, double fallback) const;

    // Throws UsageError for the first option given of `mode`, saying it is `for_what`.
    void refuseMode(OptionMode mode, const std::string& for_what) const;

private:
    const OptionUsage& row(const std::string& name) const;

    std::vector<const OptionUsage*> m_rows;
    std::vector<std::string> m_positional;
    std::vector<std::pair<std::string, std::string>> m_options;
};

}  // namespace pxcli
