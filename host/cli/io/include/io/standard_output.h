// Standard output flushed and closed at the end of a command with its errors checked, as
// the core utilities do: a full disk or an I/O error loses what was printed, so the
// command fails instead of reporting success.
#pragma once

namespace pxcli {

// Called by the main thread once the command is done. Throws CliError naming the system's
// reason when what was written to standard output did not all reach it. A closed pipe ends
// the program by SIGPIPE before this, quietly, unless SIGPIPE is ignored: then it is an
// error as any other.
void closeStandardOutput();

}  // namespace pxcli
