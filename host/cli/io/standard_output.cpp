#include "io/standard_output.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "text/cli_error.h"

namespace pxcli {

void closeStandardOutput() {
    // The system's reason is known only right after the call that failed.
    errno = 0;
    std::cout.flush();
    int reason = errno;
    const bool failed = !std::cout || std::ferror(stdout) != 0;
    // A write that failed earlier in the command is asked again with one byte, which adds
    // nothing to what is lost already.
    if (failed && reason == 0 && write(STDOUT_FILENO, "\n", 1) < 0) {
        reason = errno;
    }
    const bool pending = __fpending(stdout) != 0;
    // fclose reports what close found too (some file systems tell of a full disk only
    // then). A standard output the caller closed is no fault while nothing was written.
    errno = 0;
    const bool close_failed = std::fclose(stdout) != 0;
    if (failed || (close_failed && (pending || errno != EBADF))) {
        reason = reason != 0 ? reason : errno;
        throw CliError(std::string("cannot write standard output") +
                       (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()));
    }
}

}  // namespace pxcli
