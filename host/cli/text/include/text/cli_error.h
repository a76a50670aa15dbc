// Errors of the command line: a message for the user and the exit status it ends with.
#pragma once

#include <stdexcept>
#include <string>

namespace pxcli {

inline constexpr int kExitSuccess = 0;
// A command that could not do its work: bad input, a file that cannot be read.
inline constexpr int kExitFailure = 1;
// A command line that does not name a valid command with valid arguments.
inline constexpr int kExitUsage = 2;

class CliError : public std::runtime_error {
public:
    explicit CliError(const std::string& message, int status = kExitFailure)
        : std::runtime_error(message), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

class UsageError : public CliError {
public:
    explicit UsageError(const std::string& message) : CliError(message, kExitUsage) {}
};

}  // namespace pxcli
