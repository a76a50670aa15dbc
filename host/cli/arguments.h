// A command's arguments: positional words and --options, checked against what the
// command accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pxcli {

struct OptionSpec {
    const char* name;  // without the leading "--"
    bool takes_value;
};

class Arguments {
public:
    // Throws UsageError for an option the command does not know or a missing value.
    Arguments(const std::vector<std::string>& words, const std::vector<OptionSpec>& options);

    const std::vector<std::string>& positional() const { return m_positional; }
    // Throws UsageError unless there are between `least` and `most` positional words.
    void expectPositional(size_t least, size_t most, const std::string& synopsis) const;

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
