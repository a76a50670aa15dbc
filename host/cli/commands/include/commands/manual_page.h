// pxhost's manual page, written from the same usage texts as its --help: the build turns
// this Markdown into the installed manual page with pandoc (cmake/man_page.lua).
#pragma once

#include <array>
#include <ostream>
#include <span>

#include "commands/command_usage.h"

namespace pxcli {

// The texts the top-level usage and the manual share.
inline constexpr const char* kPluginNaming =
    "A plug-in is named by its file, or by its bare name when a folder of PX_PLUGIN_PATH "
    "holds it; a module by its name, id or index.";
inline constexpr const char* kVerbosityNote =
    "-q leaves out progress and reports, -v adds details.";

struct ExitStatus {
    int status;
    const char* meaning;
};
inline constexpr std::array<ExitStatus, 3> kExitStatuses{{
    {0, "done"},
    {1, "could not do it"},
    {2, "the command line is not valid"},
}};

// The manual of this program (pxhost, or pxhost32 for the 32-bit build) in Markdown: its
// first heading "NAME: summary", then SYNOPSIS, DESCRIPTION, OPTIONS with each command's
// own, EXIT STATUS, ENVIRONMENT, FILES and SEE ALSO.
void printManual(std::ostream& out, std::span<const CommandUsage* const> commands);

}  // namespace pxcli
