// pxhost: lists, validates, plays and plots the plug-ins from the command line.
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_usage.h"
#include "commands/inspect_command.h"
#include "commands/list_command.h"
#include "commands/manual_page.h"
#include "commands/patch_command.h"
#include "commands/pins_command.h"
#include "commands/plot_command.h"
#include "commands/render_command.h"
#include "commands/shell_completion.h"
#include "text/cli_error.h"
#ifdef PXHOST_LIVE
#include "commands/play_command.h"
#endif
#include "commands/run_command.h"
#include "commands/tone_command.h"
#include "io/child_process.h"
#include "io/interruption.h"
#include "io/standard_output.h"
#include "plugins/windows_host.h"
#include "text/suggestion.h"
#include "validate/validate_command.h"

#ifndef PXHOST_VERSION
// A build that defines no version makes "pxhost --version" print "pxhost unknown".
#define PXHOST_VERSION "unknown"
#endif

namespace {

// One row of the command table. The name inside usage is the key findCommand compares with; run
// gets the words after the command's name and returns the exit status. It may throw, since
// runCommand turns exceptions into a message and a status.
struct Command {
    const pxcli::CommandUsage* usage;
    int (*run)(const std::vector<std::string>& words);
};

// The order here is the order of the usage text and of the list handed to the manual and the
// completion script. Lookup, help and suggestions read this table too, so a new row reaches them
// all. Without PXHOST_LIVE there is no play row, and "pxhost play" is answered as an unknown
// command.
const Command kCommands[] = {
    {&pxcli::kListUsage, &pxcli::listCommand},
    {&pxcli::kPinsUsage, &pxcli::pinsCommand},
    {&pxcli::kRenderUsage, &pxcli::renderCommand},
    {&pxcli::kRunUsage, &pxcli::runCommand},
    {&pxcli::kPatchUsage, &pxcli::patchCommand},
    {&pxcli::kValidateUsage, &pxcli::validateCommand},
    {&pxcli::kPlotUsage, &pxcli::plotCommand},
    {&pxcli::kToneUsage, &pxcli::toneCommand},
    {&pxcli::kInspectUsage, &pxcli::inspectCommand},
#ifdef PXHOST_LIVE
    {&pxcli::kPlayUsage, &pxcli::playCommand},
#endif
};
// Used both to print the prefix and to recognise an error message that already starts with it; its
// length, 7, is also the indent given for the synopsis printed after it.
constexpr std::string_view kUsagePrefix = "usage: ";
constexpr size_t kSynopsisIndent = 2;
constexpr size_t kSummaryIndent = 6;

// The caller picks the stream: standard output when help was asked for, standard error when the
// command line was wrong.
void printUsage(std::ostream& out) {
    out << "usage: pxhost COMMAND ARGUMENTS... [-q | -v]\n"
           "       pxhost COMMAND --help\n"
           "       pxhost help COMMAND\n"
           "       pxhost help --manual\n"
           "       pxhost help --completion bash\n"
           "       pxhost --version\n\ncommands:\n";
    for (const Command& c : kCommands) {
        out << std::string(kSynopsisIndent, ' ')
            << pxcli::wrappedSynopsis(*c.usage, kSynopsisIndent, false) << '\n'
            << std::string(kSummaryIndent, ' ') << c.usage->summary << '\n';
    }
    out << '\n'
        << pxcli::wrapped(pxcli::kPluginNaming, 0) << '\n'
        << pxcli::kVerbosityNote << "\nExit status:";
    // The last status is recognised by its address, so the loop must bind by reference: a copy
    // would never match, and the sentence would end in a comma instead of a full stop.
    for (const pxcli::ExitStatus& exit : pxcli::kExitStatuses) {
        out << ' ' << exit.status << ' ' << exit.meaning
            << (&exit == &pxcli::kExitStatuses.back() ? ".\n" : ",");
    }
}

std::vector<const pxcli::CommandUsage*> usages() {
    std::vector<const pxcli::CommandUsage*> all;
    for (const Command& c : kCommands) {
        all.push_back(c.usage);
    }
    return all;
}

const Command* findCommand(const std::string& name) {
    for (const Command& c : kCommands) {
        if (name == c.usage->name) {
            return &c;
        }
    }
    return nullptr;
}

// The suggestions come from kCommands, so a command left out of this build is not among the names
// offered.
int unknownCommand(const std::string& name) {
    std::vector<std::string> names;
    for (const Command& c : kCommands) {
        names.emplace_back(c.usage->name);
    }
    std::cerr << "pxhost: unknown command \"" << name << "\"" << pxcli::didYouMean(name, names)
              << "\n";
    printUsage(std::cerr);
    return pxcli::kExitUsage;
}

// "pxhost help [COMMAND]".
int help(const std::vector<std::string>& words) {
    // words[0] is the help word itself ("help", "--help" or "-h"), so a size of 1 means that no
    // command was named.
    if (words.size() == 1) {
        printUsage(std::cout);
        return pxcli::kExitSuccess;
    }
    // Tested before the check for extra arguments, because this is the one valid form with three
    // words.
    if (words[1] == "--completion") {
        if (words.size() != 3 || words[2] != "bash") {
            std::cerr << "pxhost help: --completion takes bash\nusage: pxhost help --completion "
                         "bash\n";
            return pxcli::kExitUsage;
        }
        pxcli::printBashCompletion(std::cout, usages());
        return pxcli::kExitSuccess;
    }
    if (words.size() > 2) {
        std::cerr << "pxhost help: extra argument \"" << words[2]
                  << "\"\nusage: pxhost help COMMAND\n";
        return pxcli::kExitUsage;
    }
    if (words[1] == "--manual") {
        pxcli::printManual(std::cout, usages());
        return pxcli::kExitSuccess;
    }
    const Command* command = findCommand(words[1]);
    if (command == nullptr) {
        return unknownCommand(words[1]);
    }
    pxcli::printCommandHelp(std::cout, *command->usage);
    return pxcli::kExitSuccess;
}

bool isOneOf(const std::string& word, std::initializer_list<const char*> choices) {
    for (const char* choice : choices) {
        if (word == choice) {
            return true;
        }
    }
    return false;
}

// Takes -q and -v out of the words, wherever they stand, and sets the verbosity.
std::vector<std::string> withoutVerbosity(std::vector<std::string> words) {
    std::vector<std::string> rest;
    for (const std::string& word : words) {
        // The words are taken in order, so with "-q -v" the verbose setting is made last.
        if (isOneOf(word, {"-q", "--quiet"})) {
            pxcli::setVerbosity(pxcli::Verbosity::kQuiet);
        } else if (isOneOf(word, {"-v", "--verbose"})) {
            pxcli::setVerbosity(pxcli::Verbosity::kVerbose);
        } else {
            rest.push_back(word);
        }
    }
    return rest;
}

int runCommand(const Command& command, const std::vector<std::string>& words) {
    const std::string prefix = std::string("pxhost ") + command.usage->name + ": ";
    try {
        // Interrupted, a command removes its temporary files and ends by the signal, unless
        // it answers otherwise for its own run.
        const pxcli::InterruptionScope interruptions(pxcli::InterruptionAnswer::kEnd);
        // The scope above has a name so that it lasts until run returns; a nameless temporary
        // would end at once. If run throws, the scope is gone before a handler below prints.
        return command.run(words);
    } catch (const pxcli::UsageError& error) {
        std::cerr << prefix << error.what() << '\n';
        // rfind from position 0 can match only at the very start. A message such as "usage: pxhost
        // list" is left as it is, while "missing file" gets the command's synopsis on a second
        // line.
        if (std::string_view(error.what()).rfind(kUsagePrefix, 0) != 0) {
            std::cerr << kUsagePrefix << pxcli::wrappedSynopsis(*command.usage, kUsagePrefix.size())
                      << '\n';
        }
        return error.status();
    } catch (const pxcli::CliError& error) {
        std::cerr << prefix << error.what() << '\n';
        return error.status();
    } catch (const std::bad_alloc&) {
        std::cerr << prefix << "out of memory (" << std::strerror(ENOMEM) << ")\n";
        return pxcli::kExitFailure;
    } catch (const std::exception& error) {
        // A fault of pxhost's own, reported rather than ending in terminate.
        std::cerr << prefix << "internal error: " << error.what() << '\n';
        return pxcli::kExitFailure;
    } catch (...) {
        std::cerr << prefix << "internal error: an unknown exception\n";
        return pxcli::kExitFailure;
    }
}

int dispatch(const std::vector<std::string>& words) {
    // Also reached by "pxhost -q", whose only word has been taken out by then. Unlike "pxhost
    // help", it ends with the usage status.
    if (words.empty()) {
        printUsage(std::cerr);
        return pxcli::kExitUsage;
    }
    if (isOneOf(words[0], {"help", "--help", "-h"})) {
        return help(words);
    }
    if (isOneOf(words[0], {"--version", "version"})) {
        std::cout << "pxhost " << PXHOST_VERSION << '\n';
        return pxcli::kExitSuccess;
    }
    const Command* command = findCommand(words[0]);
    if (command == nullptr) {
        return unknownCommand(words[0]);
    }
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    // A help word anywhere after the command wins over the other arguments, and the command is not
    // run.
    for (const std::string& word : arguments) {
        if (isOneOf(word, {"--help", "-h"})) {
            pxcli::printCommandHelp(std::cout, *command->usage);
            return pxcli::kExitSuccess;
        }
    }
    return runCommand(*command, arguments);
}

// The status once standard output is closed: what was printed and lost is a failure.
int closingOutput(int status, const std::vector<std::string>& words) {
    try {
        pxcli::closeStandardOutput();
    } catch (const pxcli::CliError& error) {
        // Words such as "--version" match no row, and the message then starts with plain "pxhost:
        // ".
        const Command* command = words.empty() ? nullptr : findCommand(words[0]);
        std::cerr << "pxhost"
                  << (command != nullptr ? std::string(" ") + command->usage->name : std::string())
                  << ": " << error.what() << '\n';
        // The larger status is kept, so a failed close never lowers what the command reported: 2
        // from the command and 1 from the close give 2.
        return std::max(status, error.status());
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit then fails the write with the system's reason instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    pxcli::reportPluginCrashes();
    // Gets the untouched argv, so -q and -v reach the 32-bit pxhost too. When it hands over, it
    // does not return and nothing below runs.
    pxcli::handOverWindowsFiles(argc, argv);
    const std::vector<std::string> words = withoutVerbosity({argv + 1, argv + argc});
    // dispatch has finished before closingOutput starts, so everything a command printed through
    // it comes before the close.
    return closingOutput(dispatch(words), words);
}
