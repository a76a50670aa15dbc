// Each command's usage, written once: its --help, its usage errors and the top-level
// usage all print it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "commands/arguments.h"

namespace pxcli {

struct CommandUsage {
    const char* name;
    const char* synopsis;            // the whole command line: "pxhost NAME ARGUMENTS..."
    const char* summary;             // what the command does, on one line
    std::vector<OptionUse> options;  // rows of the option table, in the order --help gives them
    const char* example;             // one command line, as a user would type it
};

// Text broken between words to fit a terminal line, continuation lines at `indent`, for
// text that starts at that column.
std::string wrapped(const std::string& text, size_t indent);
// The synopsis broken between words to fit a terminal line; continuation lines are
// indented by `indent` + 7. Without the program's name, it starts at the command's.
std::string wrappedSynopsis(const CommandUsage& usage, size_t indent, bool with_program = true);
// "usage: SYNOPSIS", the summary, every option with its meaning and default, an example
// and where the full description is.
void printCommandHelp(std::ostream& out, const CommandUsage& usage);

// How much the commands say: -q leaves only results and errors, -v adds details.
enum class Verbosity { kQuiet, kNormal, kVerbose };
Verbosity verbosity();
void setVerbosity(Verbosity level);

}  // namespace pxcli
