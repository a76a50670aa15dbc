/*
 * Writes the host's manual page as Markdown, built from the same usage tables that Arguments takes
 * its options from. printManual walks the command list twice, first for the synopsis lines and
 * then through printCommand for each command's own section, with fixed text around both. Prose
 * from the tables goes through escaped, while code spans are written as they are. Output goes
 * straight to the stream, so the order of the statements is the order of the sections.
 */
#include "commands/manual_page.h"

#include <cctype>
#include <string>
#include <string_view>

#include "plugins/plugin_lookup.h"

namespace pxcli {
namespace {

#ifdef PX_HOST_PE_LOADER
constexpr const char* kProgram = "pxhost32";
constexpr const char* kOtherProgram = "pxhost";
// Goes into the title line without escaped(), so it must hold no Markdown marks; the same goes for
// the other build's summary.
constexpr const char* kSummary =
    "the 32-bit px plug-in host, for Windows files and 32-bit Linux ones";
constexpr const char* kDescription =
    "pxhost32 is the 32-bit build of pxhost(1). Besides 32-bit Linux plug-ins it loads the "
    "32-bit Windows files (.dll, .pxm) with a loader of its own, which runs the functions "
    "they import from KERNEL32.dll and msvcrt.dll; a file that imports what Windows would "
    "not resolve is refused as Windows would. pxhost hands every command that names such a "
    "file to pxhost32 beside it, under qemu-i386 where the kernel runs no 32-bit programs, "
    "so it is rarely run by hand. It has the commands below.";
#else
constexpr const char* kProgram = "pxhost";
constexpr const char* kOtherProgram = "pxhost32";
constexpr const char* kSummary = "lists, validates, plays and plots px audio plug-ins";
constexpr const char* kDescription =
    "pxhost is the reference host of the px plug-in kit: it lists a plug-in's modules and "
    "pins, validates them against the host's rules, renders sound files through a module, "
    "runs a module on a script of timed changes, plays patches of several modules wired "
    "together, and plots what a module did. A command naming a Windows file or a 32-bit "
    "Linux plug-in runs in pxhost32(1) beside it, with the same output.";
#endif

// Prose with Markdown's marks taken literally.
std::string escaped(const std::string& text) {
    // A backslash goes before each mark: "a_b" becomes "a\_b" and "[IN]" becomes "\[IN\]". Not for
    // text between backticks, where Markdown would show the backslashes.
    std::string out;
    for (const char c : text) {
        if (std::string_view("\\`*_[]<>#|").find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

void printCommand(std::ostream& out, const CommandUsage& usage) {
    std::string summary = usage.summary;
    // Tables hold summaries in lower case without a full stop; here "play modules" becomes "Play
    // modules" and the stop is added below. The unsigned char cast is needed because toupper is
    // undefined for negative values other than EOF.
    summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
    out << "## " << usage.name << "\n\n`" << usage.synopsis << "`\n\n"
        << escaped(summary) << ".\n\n";
    for (const OptionUse& use : usage.options) {
        const OptionUsage& option = *use.row;
        // A definition list entry: the option is the term and the line starting with a colon its
        // meaning. A row with alias "-t", name "type" gives "-t, --type" and then its value; a
        // flag has an empty value and ends after its name.
        out << '`' << (option.alias.empty() ? "" : option.alias + ", ") << "--" << option.name
            << (option.value.empty() ? "" : " " + option.value)
            << "`\n:   " << escaped(optionMeaning(use)) << "\n\n";
    }
    out << "Example: `" << usage.example << "`\n\n";
}

}  // namespace

void printManual(std::ostream& out, std::span<const CommandUsage* const> commands) {
    out << "# " << kProgram << ": " << kSummary << "\n\n# SYNOPSIS\n\n";
    for (const CommandUsage* usage : commands) {
        std::string synopsis = usage->synopsis;
        // Swaps the first word for this build's program name, so "pxhost patch PATCH" reads
        // "pxhost32 patch PATCH" in the 32-bit build. A synopsis must therefore begin with the
        // program's name.
        synopsis.replace(0, synopsis.find(' '), kProgram);
        // The backslash before the newline is a hard line break, which keeps the synopses on
        // separate lines of one paragraph. The last line, written after the loop, ends without
        // one.
        out << '`' << synopsis << "`\\\n";
    }
    out << '`' << kProgram << " COMMAND --help`\\\n`" << kProgram << " help [COMMAND]`\\\n`"
        << kProgram << " help --manual`\\\n`" << kProgram << " help --completion bash`\\\n`"
        << kProgram << " --version`\n\n# DESCRIPTION\n\n"
        << escaped(kDescription) << "\n\n"
        << escaped(kPluginNaming)
        << "\n\n# OPTIONS\n\n`-q, --quiet`, `-v, --verbose`\n:   Anywhere on the command line: "
        << escaped(kVerbosityNote) << "\n\n`-h, --help`\n:   After a command: its usage and "
        << "options.\n\nEach command's own options follow its synopsis and summary.\n\n";
    // These second-level headings come right after the OPTIONS text, which makes each command a
    // subsection of it.
    for (const CommandUsage* usage : commands) {
        printCommand(out, *usage);
    }
    out << "# EXIT STATUS\n\n";
    for (const ExitStatus& exit : kExitStatuses) {
        out << exit.status << "\n:   " << escaped(exit.meaning) << "\n\n";
    }
    // The folder constant is printed after "PREFIX/" and before a "/", so it must be relative and
    // have no slash at either end.
    out << "# ENVIRONMENT\n\n"
        << kPluginPathVariable
        << "\n:   The folders, separated by \":\", where a plug-in named by its bare name is "
           "looked for. Unset or empty: the build's plugins/ folder beside the folder that "
           "holds the program, then an installed kit's "
        << kInstalledPluginFolder << ".\n\n# FILES\n\n*PREFIX*/bin/" << kOtherProgram
        << "\n:   The other build of the host.\n\n*PREFIX*/" << kInstalledPluginFolder
        << "/\n:   The kit's plug-ins (matrixdec, matrixenc, utilkit), found by their bare "
           "names.\n\n*PREFIX*/share/doc/px-sdk2/\n:   The guides: pxhost.md describes every "
           "command at length, patches.md the patch files, framework.md how to write a "
           "plug-in. *PREFIX* is /usr for the Debian package.\n\n# SEE ALSO\n\n"
        << kOtherProgram << "(1), qemu-i386(1), gnuplot(1)\n";
}

}  // namespace pxcli
