#include "io/output_rules.h"

#include <sys/stat.h>

#include <iostream>

#include "cli_error.h"

namespace pxcli {

void refuseToOverwrite(const std::string& in_path, const std::string& out_path) {
    struct stat in {};
    struct stat out {};
    if (in_path != kStandardStream && out_path != kStandardStream &&
        stat(in_path.c_str(), &in) == 0 && stat(out_path.c_str(), &out) == 0 &&
        in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
        throw CliError(out_path + " is the input file " + in_path +
                       "; write the output to another file");
    }
}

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
