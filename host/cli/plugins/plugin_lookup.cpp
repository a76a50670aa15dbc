#include "plugins/plugin_lookup.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "io/atomic_file.h"
#include "io/child_process.h"
#include "plugins/windows_host.h"
#include "text/cli_error.h"
#include "text/suggestion.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

namespace fs = std::filesystem;

constexpr char kPathSeparator = ':';
// Linux builds, then the Windows files (which the 32-bit pxhost loads).
constexpr std::array<const char*, 3> kPluginSuffixes{".so", ".dll", ".pxm"};
// Beside pxhost's bin/: the build's plug-ins, then an installed kit's (PREFIX/bin/pxhost
// and PREFIX/lib/px-sdk2/plugins).
const std::array<std::string, 2> kDefaultPluginFolders{"../plugins",
                                                       std::string("../") + kInstalledPluginFolder};
constexpr const char* kOwnProgram = "/proc/self/exe";

std::vector<fs::path> pluginFolders() {
    std::vector<fs::path> folders;
    if (const char* path = std::getenv(kPluginPathVariable); path != nullptr && *path != '\0') {
        std::istringstream list(path);
        std::string folder;
        while (std::getline(list, folder, kPathSeparator)) {
            if (!folder.empty()) {
                folders.emplace_back(folder);
            }
        }
        return folders;
    }
    std::error_code error;
    const fs::path program = fs::read_symlink(kOwnProgram, error);
    if (!error) {
        for (const std::string& folder : kDefaultPluginFolders) {
            folders.push_back((program.parent_path() / folder).lexically_normal());
        }
    }
    return folders;
}

// A name without a folder ("utilkit", "utilkit.so") looked up in the plug-in folders.
std::optional<std::string> findByBareName(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return std::nullopt;
    }
    for (const fs::path& folder : pluginFolders()) {
        std::vector<std::string> files{name};
        for (const char* suffix : kPluginSuffixes) {
            files.push_back(name + suffix);
        }
        for (const std::string& file : files) {
            std::error_code error;
            if (fs::is_regular_file(folder / file, error)) {
                return (folder / file).string();
            }
        }
    }
    return std::nullopt;
}

// A Windows library that calls a function this host lacks can neither go on nor be
// unwound: a child running it gives the message to its parent as the reason it ended;
// pxhost itself prints it and ends with status 1. No signal, so no core file either.
[[noreturn]] void stopForMissingFunction(const char* message) {
    if (inChildProcess()) {
        endChild(message);
    }
    removeTemporaryFiles();
    std::cout.flush();
    std::cerr << "pxhost: " << message << std::endl;
    std::_Exit(kExitFailure);
}

}  // namespace

std::optional<std::string> findPluginFile(const std::string& name) {
    std::error_code error;
    if (fs::is_regular_file(name, error)) {
        return name;
    }
    return findByBareName(name);
}

std::unique_ptr<pxhost::PluginLibrary> loadPlugin(const std::string& name) {
    const std::optional<std::string> found = findPluginFile(name);
    if (!found) {
        throw CliError(name + ": no such plug-in file" +
                       (name.find('/') == std::string::npos
                            ? std::string(" here or in the folders of ") + kPluginPathVariable
                            : std::string()));
    }
    const std::string& path = *found;
    handOverForeignFile(path);
    pxhost::PluginLibrary::setMissingFunctionHandler(&stopForMissingFunction);
    // A bare file name would make the loader search the library path instead.
    const std::string loadable = path.find('/') == std::string::npos ? "./" + path : path;
    std::string error;
    auto plugin = pxhost::PluginLibrary::load(loadable, &error);
    if (!plugin) {
        // A Windows file may be refused for what this host lacks, not for what it is.
        throw CliError(pxhost::PluginLibrary::isWindowsFile(path)
                           ? error
                           : name + " is not a plug-in: " + error);
    }
    return plugin;
}

pxhost::ModuleInfo findModule(const pxhost::PluginLibrary& plugin, const std::string& text) {
    const std::vector<pxhost::ModuleInfo> modules = plugin.modules();
    using Field = std::string pxhost::ModuleInfo::*;
    for (const Field field : {&pxhost::ModuleInfo::name, &pxhost::ModuleInfo::id}) {
        for (const pxhost::ModuleInfo& m : modules) {
            if (m.*field == text) {
                return m;
            }
        }
    }
    for (const pxhost::ModuleInfo& m : modules) {
        if (std::to_string(m.index) == text) {
            return m;
        }
    }
    std::vector<std::string> listed;
    std::vector<std::string> names;
    for (const pxhost::ModuleInfo& m : modules) {
        listed.push_back(std::to_string(m.index) + " " + m.name);
        names.push_back(m.name);
        names.push_back(m.id);
    }
    throw CliError(plugin.path() + " has no module \"" + text + "\"; its modules are: " +
                   (listed.empty() ? std::string("none") : joined(listed, ", ")) +
                   didYouMean(text, names));
}

}  // namespace pxcli
