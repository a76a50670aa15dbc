// Finding what the user named on the command line: a plug-in file and one of its modules.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "plugin_library.h"

namespace pxcli {

inline constexpr const char* kPluginPathVariable = "PX_PLUGIN_PATH";
// Where an installed kit keeps its plug-ins, below the prefix that holds bin/pxhost.
inline constexpr const char* kInstalledPluginFolder = "lib/px-sdk2/plugins";

// The file `name` names: itself, or by its bare name ("utilkit", "matrixdec") a file of the
// folders of PX_PLUGIN_PATH (colon-separated; by default the build's plugins/ folder beside
// bin/, then an installed kit's lib/px-sdk2/plugins) with that name or with ".so", ".dll" or
// ".pxm" added; nothing when none is found.
std::optional<std::string> findPluginFile(const std::string& name);
// Loads the plug-in file `name` names (see findPluginFile); throws CliError naming the
// file and what is wrong with it.
std::unique_ptr<pxhost::PluginLibrary> loadPlugin(const std::string& name);
// The module named by its name, its id or its registry index; throws CliError listing
// the modules the plug-in has when none matches.
pxhost::ModuleInfo findModule(const pxhost::PluginLibrary& plugin, const std::string& text);

}  // namespace pxcli
