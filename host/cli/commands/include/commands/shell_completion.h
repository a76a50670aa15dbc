// The bash completion of pxhost, written from the commands' option rows.
#pragma once

#include <ostream>
#include <span>

#include "commands/command_usage.h"

namespace pxcli {

// A script for bash-completion: `source` it, or install it as
// share/bash-completion/completions/pxhost. It completes the command, its options, and an
// option's value to its choices or default (files for a file or text value).
void printBashCompletion(std::ostream& out, std::span<const CommandUsage* const> commands);

}  // namespace pxcli
