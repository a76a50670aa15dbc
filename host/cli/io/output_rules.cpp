/*
 * Turns the writer's count of clipped samples into one message, such as "3 samples clipped at full
 * scale in 24-bit WAV", and throws it or prints it as a warning; a count of 0 passes silently.
 */
#include "io/output_rules.h"

#include <iostream>

#include "text/cli_error.h"

namespace pxcli {

void reportClipped(const SoundWriter& writer, const SoundFormat& format, bool strict,
                   const std::string& command) {
    if (writer.clipped() == 0) {
        return;
    }
    const std::string clipped = std::to_string(writer.clipped()) +
                                (writer.clipped() == 1 ? " sample" : " samples") +
                                " clipped at full scale in " + format.name;
    if (strict) {
        throw CliError(clipped);
    }
    std::cerr << command << ": warning: " << clipped << '\n';
}

}  // namespace pxcli
