#include "arguments.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "cli_error.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

constexpr const char* kOptionPrefix = "--";

const OptionSpec* findSpec(const std::vector<OptionSpec>& options, const std::string& name) {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&name](const OptionSpec& o) { return name == o.name; });
    return found != options.end() ? &*found : nullptr;
}

}  // namespace

Arguments::Arguments(const std::vector<std::string>& words,
                     const std::vector<OptionSpec>& options) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind(kOptionPrefix, 0) != 0) {
            m_positional.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        std::optional<std::string> inline_value;
        if (const size_t equals = name.find('='); equals != std::string::npos) {
            inline_value = name.substr(equals + 1);
            name.resize(equals);
        }
        const OptionSpec* spec = findSpec(options, name);
        if (spec == nullptr) {
            throw UsageError("unknown option " + word);
        }
        if (!spec->takes_value) {
            if (inline_value) {
                throw UsageError("option --" + name + " takes no value");
            }
            m_options.emplace_back(name, "");
            continue;
        }
        if (inline_value) {
            m_options.emplace_back(name, *inline_value);
        } else if (i + 1 < words.size()) {
            m_options.emplace_back(name, words[++i]);
        } else {
            throw UsageError("option --" + name + " needs a value");
        }
    }
}

void Arguments::expectPositional(size_t least, size_t most, const std::string& synopsis) const {
    if (m_positional.size() < least || m_positional.size() > most) {
        throw UsageError("usage: " + synopsis);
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
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text->c_str(), &end, 10);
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
    if (text->empty() || *end != '\0' || !std::isfinite(parsed) || parsed < least ||
        parsed > most) {
        throw UsageError("--" + name + " wants a number from " + shortNumber(least) + " to " +
                         shortNumber(most) + ", not \"" + *text + "\"");
    }
    return parsed;
}

}  // namespace pxcli
