// pxhost: lists, validates, plays and plots the plug-ins from the command line.
#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "cli_error.h"
#include "inspect_command.h"
#include "list_command.h"
#include "pins_command.h"
#include "plot_command.h"
#include "render_command.h"
#include "run_command.h"
#include "tone_command.h"
#include "validate/validate_command.h"

namespace {

// One subcommand: the word that selects it, its usage text, and the function that receives the
// words after it and returns the process's exit status.
struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const std::vector<std::string>& words);
};

// The size is written out and must match the entries: an extra entry does not compile, while a
// missing one leaves a null name that the lookup in main would compare against. Usage lists the
// commands in this order. Continuation lines inside a synopsis carry their own indentation, as
// only the first line is indented when printed.
constexpr std::array<Command, 8> kCommands{{
    {"list", "list PLUGIN...                       the modules of each plug-in",
     &pxcli::listCommand},
    {"pins", "pins PLUGIN MODULE [--markdown]      a module's pin table", &pxcli::pinsCommand},
    {"render",
     "render PLUGIN MODULE IN.wav OUT.wav [--set PIN=VALUE]... [--block N] [--rate R]\n"
     "                                       run an audio module over a sound file",
     &pxcli::renderCommand},
    {"run",
     "run PLUGIN MODULE --script FILE [--rate R] [--block N]\n"
     "                                       drive a module by a timed script, print a timeline",
     &pxcli::runCommand},
    {"validate",
     "validate [--seed N] [--strict] [--quick] [--in-process] [--skip CHECK]... PLUGIN...\n"
     "                                       check every module of each plug-in",
     &pxcli::validateCommand},
    {"plot",
     "plot PLUGIN MODULE OUT.svg|OUT.png [--set PIN=VALUE]... [--from X] [--to X]\n"
     "     [--points N] [--scale K] [--add-input]\n"
     "                                       draw an audio module's output against its input",
     &pxcli::plotCommand},
    {"tone",
     "tone OUT.wav [--seconds S] [--rate R] [--channels N] [--frequency F]\n"
     "                                       write a test signal",
     &pxcli::toneCommand},
    {"inspect",
     "inspect FILE.wav [--frames N] [--against REF.wav]\n"
     "                                       show a sound file's samples",
     &pxcli::inspectCommand},
}};

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake, so that piped output stays free of usage text.
void printUsage(std::ostream& out) {
    out << "usage: pxhost COMMAND ARGUMENTS...\n\ncommands:\n";
    for (const Command& c : kCommands) {
        out << "  " << c.synopsis << '\n';
    }
    out << "\nA plug-in is named by its file, a module by its name, id or index.\n";
}

}  // namespace

// The command's name is matched exactly, with no abbreviations, and the first match ends the
// search by returning. The exit status comes from the command itself, from the CliError it threw,
// or is kExitUsage when no name matched.
int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(std::cout);
        return pxcli::kExitSuccess;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        printUsage(std::cout);
        return pxcli::kExitSuccess;
    }
    // argc is at least 2 here, so the range is valid, and empty when no words follow the command.
    // "pxhost tone a.wav --rate 48000" passes "a.wav", "--rate" and "48000".
    const std::vector<std::string> words(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name != c.name) {
            continue;
        }
        try {
            return c.run(words);
        } catch (const pxcli::CliError& error) {
            // Only CliError is turned into a message and a status; an exception of another type
            // leaves main uncaught.
            std::cerr << "pxhost " << name << ": " << error.what() << '\n';
            return error.status();
        }
    }
    std::cerr << "pxhost: unknown command \"" << name << "\"\n";
    printUsage(std::cerr);
    return pxcli::kExitUsage;
}
