#include "io/file_clash.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <string_view>
#include <tuple>

#include "io/sound_file.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

// A file by what it is rather than by how it is named: an existing file by its device and
// inode, a file still to be made by its folder's and its name.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // empty for an existing file

    bool operator==(const Identity& other) const {
        return std::tie(device, inode, name) == std::tie(other.device, other.inode, other.name);
    }
};

std::optional<Identity> identify(const std::string& path) {
    if (path.empty() || path == kStandardStream) {
        return std::nullopt;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        return Identity{status.st_dev, status.st_ino, {}};
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || stat(folder.c_str(), &status) != 0) {
        return std::nullopt;  // refused with its own reason when it is opened
    }
    return Identity{status.st_dev, status.st_ino, name};
}

std::string named(const NamedFile& file) { return file.role + " " + file.path; }

// The first bytes of an ELF or a Windows program: no command's output is ever one, so an
// output naming one has most likely taken a plug-in's place on the command line (a shell
// pattern such as plugs/*.so after --junit).
constexpr std::array<std::string_view, 2> kProgramMagics{
    "\x7f"
    "ELF",
    "MZ"};
constexpr size_t kMagicBytes = 4;

bool isProgramFile(const std::string& path) {
    std::array<char, kMagicBytes> head{};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(head.data(), head.size())) {
        return false;
    }
    const std::string_view start(head.data(), head.size());
    for (const std::string_view magic : kProgramMagics) {
        if (start.starts_with(magic)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void refuseFileClashes(const std::vector<NamedFile>& read, const std::vector<NamedFile>& written) {
    std::vector<std::pair<const NamedFile*, Identity>> seen;
    for (const NamedFile& file : read) {
        if (const auto identity = identify(file.path)) {
            seen.emplace_back(&file, *identity);
        }
    }
    const size_t read_count = seen.size();
    for (const NamedFile& file : written) {
        const auto identity = identify(file.path);
        if (!identity) {
            continue;
        }
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i].second == *identity) {
                throw UsageError(named(file) + " is " + (i < read_count ? "" : "also ") +
                                 named(*seen[i].first) +
                                 (i < read_count ? ", which it would overwrite"
                                                 : "; give each output its own file"));
            }
        }
        if (identity->name.empty() && isProgramFile(file.path)) {
            const auto plugin = std::find_if(
                read.begin(), read.end(), [](const NamedFile& r) { return isProgramFile(r.path); });
            throw UsageError(named(file) + " is a program or plug-in file" +
                             (plugin == read.end() ? "" : ", as " + named(*plugin) + " is") +
                             ": writing it would destroy it");
        }
        seen.emplace_back(&file, *identity);
    }
}

}  // namespace pxcli
