/*
 * Opens a plug-in file and finds one of its modules from what the user typed, turning each failure
 * into a CliError that names the file.
 */
#include "plugin_lookup.h"

#include <filesystem>

#include "cli_error.h"
#include "text_format.h"

namespace pxcli {

std::unique_ptr<pxhost::PluginLibrary> loadPlugin(const std::string& path) {
    std::error_code error_code;
    // With the error code passed in, a path that can't be examined gives false here and not a
    // filesystem exception.
    if (!std::filesystem::is_regular_file(path, error_code)) {
        throw CliError(path + ": no such plug-in file");
    }
    // A bare file name would make the loader search the library path instead.
    const std::string loadable = path.find('/') == std::string::npos ? "./" + path : path;
    std::string error;
    auto plugin = pxhost::PluginLibrary::load(loadable, &error);
    if (!plugin) {
        throw CliError(path + " is not a plug-in: " + error);
    }
    return plugin;
}

pxhost::ModuleInfo findModule(const pxhost::PluginLibrary& plugin, const std::string& text) {
    const std::vector<pxhost::ModuleInfo> modules = plugin.modules();
    using Field = std::string pxhost::ModuleInfo::*;
    // All names are tried before any id, and indexes come last, so a module named "2" wins over
    // the module with index 2. Indexes are compared as text, so "02" finds nothing.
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
    std::vector<std::string> names;
    for (const pxhost::ModuleInfo& m : modules) {
        names.push_back(std::to_string(m.index) + " " + m.name);
    }
    throw CliError(plugin.path() + " has no module \"" + text + "\"; its modules are: " +
                   (names.empty() ? std::string("none") : joined(names, ", ")));
}

}  // namespace pxcli
