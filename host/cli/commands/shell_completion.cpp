/*
 * Writes a bash script that completes the command line, built from the same usage tables the
 * commands parse with, so an option added to a table is completed without a change here. The
 * script has two lookup functions, one for a command's option names and one for the values of an
 * option, and a main function that calls them. The values function answers through its exit status
 * as well as its output: 0 for words to offer, 1 for "takes no value here", kFileValue for a file
 * name.
 */
#include "commands/shell_completion.h"

#include <string>

namespace pxcli {
namespace {

// What every command takes besides its own options.
constexpr const char* kCommonOptions = "--help -q --quiet -v --verbose";
// Offered only after the word help, next to the command names.
constexpr const char* kHelpWords = "--manual --completion";
// _pxhost_values' status for a value completed as a file name.
constexpr int kFileValue = 2;

// The words an option's value completes to; empty for a file or a free text.
std::string valueWords(const OptionUsage& option) {
    // Choices win over the default: white and pink give "white pink", while an option without
    // choices offers its default as the one word.
    std::string words;
    for (const std::string& choice : option.choices) {
        words += (words.empty() ? "" : " ") + choice;
    }
    return words.empty() ? option.default_value : words;
}

// "render --block|render --bits" style case labels, quoted for bash.
std::string caseLabel(const CommandUsage& usage, const OptionUsage& option) {
    // The quotes keep the space inside the pattern; without them bash would not read the command
    // and the option as one pattern. The alias becomes a second pattern of the same branch.
    std::string label = "\"" + std::string(usage.name) + " --" + option.name + "\"";
    if (!option.alias.empty()) {
        label += "|\"" + std::string(usage.name) + " " + option.alias + "\"";
    }
    return label;
}

// A command the case does not know prints nothing, so nothing is offered for it.
void printOptionWords(std::ostream& out, std::span<const CommandUsage* const> commands) {
    out << "_pxhost_options() {\n    case \"$1\" in\n";
    for (const CommandUsage* usage : commands) {
        out << "    " << usage->name << ") echo \"";
        for (const OptionUse& use : usage->options) {
            out << "--" << use.row->name << ' ';
            if (!use.row->alias.empty()) {
                out << use.row->alias << ' ';
            }
        }
        out << kCommonOptions << "\" ;;\n";
    }
    out << "    esac\n}\n\n";
}

// Prints the value words of an option that takes a value (none for a number without a
// default), fails with 1 for a flag and with kFileValue for a file or free text.
void printValueWords(std::ostream& out, std::span<const CommandUsage* const> commands) {
    out << "_pxhost_values() {\n    case \"$1 $2\" in\n";
    for (const CommandUsage* usage : commands) {
        for (const OptionUse& use : usage->options) {
            const std::string words = valueWords(*use.row);
            // A text option with neither choices nor default may name a file, so it returns the
            // file status. A number in the same position falls to the next branch and echoes an
            // empty line with status 0: no words, and no file names either.
            if (use.row->kind == OptionKind::kText && words.empty()) {
                out << "    " << caseLabel(*usage, *use.row) << ") return " << kFileValue
                    << " ;;\n";
            } else if (use.row->kind != OptionKind::kFlag) {
                out << "    " << caseLabel(*usage, *use.row) << ") echo \"" << words << "\" ;;\n";
            }
        }
    }
    // Flags get no label of their own and end up here, as does any previous word that is not an
    // option of the command.
    out << "    *) return 1 ;;\n    esac\n}\n\n";
}

}  // namespace

void printBashCompletion(std::ostream& out, std::span<const CommandUsage* const> commands) {
    std::string names;
    for (const CommandUsage* usage : commands) {
        // The trailing space parts the last name from the fixed words printed right after the
        // list.
        names += std::string(usage->name) + ' ';
    }
    out << "# bash completion for pxhost, written by `pxhost help --completion bash`.\n\n";
    printOptionWords(out, commands);
    printValueWords(out, commands);
    // The order of the tests matters: the value of the previous option is tried before the current
    // word is looked at as an option, and file names are the last resort. The variables are
    // declared apart from the assignment because "local values=$(...)" would leave the status of
    // local in $?, and the status of _pxhost_values would be lost.
    out << "_pxhost() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    COMPREPLY=()\n"
           "    if (( COMP_CWORD == 1 )); then\n"
           "        COMPREPLY=($(compgen -W \""
        << names
        << "help --help --version\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    local command=${COMP_WORDS[1]}\n"
           "    if [[ $command == help ]]; then\n"
           "        COMPREPLY=($(compgen -W \""
        << names << kHelpWords
        << "\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    local values status\n"
           "    values=$(_pxhost_values \"$command\" \"$prev\")\n"
           "    status=$?\n"
           "    if (( status == 0 )); then\n"
           "        COMPREPLY=($(compgen -W \"$values\" -- \"$cur\"))\n"
           "        return\n"
           "    elif (( status == "
        << kFileValue
        << " )); then\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$(_pxhost_options \"$command\")\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "}\n\n"
           "complete -o filenames -F _pxhost pxhost\n";
}

}  // namespace pxcli
