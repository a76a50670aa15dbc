// A command's arguments: positional words and --options, checked against what the
// command accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pxcli {

// An option a command takes, as its --help explains it.
struct OptionUsage {
    OptionUsage(std::string option, std::string value_name, std::string what,
                std::string short_form = "")
        : name(std::move(option)),
          value(std::move(value_name)),
          meaning(std::move(what)),
          alias(std::move(short_form)) {}

    std::string name;     // without the leading "--"
    std::string value;    // what its value is ("N", "FILE"); empty for an option without one
    std::string meaning;  // what it does, and its default
    std::string alias;    // a short form ("-t"), or empty
};

class Arguments {
public:
    // Throws UsageError for an option the command does not know or a missing value.
    Arguments(const std::vector<std::string>& words, const std::vector<OptionUsage>& options);

    const std::vector<std::string>& positional() const { return m_positional; }
    // Throws UsageError naming the first missing or extra positional word, against the
    // names a synopsis gives them ("PLUGIN MODULE IN OUT", "PLUGIN..." for one or more).
    void expectPositional(const std::string& synopsis) const;

    bool flag(const std::string& name) const;
    // The last value given for the option, if any.
    std::optional<std::string> value(const std::string& name) const;
    // Every value given for a repeatable option, in order.
    std::vector<std::string> values(const std::string& name) const;

    // Numeric option values; throw UsageError when the text is not a number in range.
    int64_t integer(const std::string& name, int64_t fallback, int64_t least, int64_t most) const;
    double real(const std::string& name, double fallback, double least, double most) const;

private:
    std::vector<std::string> m_positional;
    std::vector<std::pair<std::string, std::string>> m_options;
};

}  // namespace pxcli
