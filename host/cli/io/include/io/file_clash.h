// What a command reads and writes, compared before anything is written: a written file that
// is a read file (or another written file) under any name would destroy it.
#pragma once

#include <string>
#include <vector>

namespace pxcli {

// A file a command names, with what the command calls it in a message ("--junit", "OUT",
// "the plug-in").
struct NamedFile {
    std::string role;
    std::string path;
};

// Throws UsageError naming both files when a written file is a read file, or another
// written file, by identity (device and inode, through links and other paths; a file not
// yet made by its folder and name). Standard streams ("-") and empty paths are left out.
void refuseFileClashes(const std::vector<NamedFile>& read, const std::vector<NamedFile>& written);

}  // namespace pxcli
