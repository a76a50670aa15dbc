/*
 * Loads each plug-in named on the command line, then prints for each a heading with its module
 * count and an aligned table of its modules. The two passes are joined by index: plugins[p] was
 * loaded from positional argument p, so the vector must keep the order of the arguments.
 */
#include "list_command.h"

#include <iostream>

#include "arguments.h"
#include "plugin_lookup.h"
#include "text_format.h"
#include "text_table.h"

namespace pxcli {
namespace {
constexpr const char* kSynopsis = "pxhost list PLUGIN...";
}

const CommandUsage kListUsage{"list", kSynopsis, "the modules of each plug-in"};

int listCommand(const std::vector<std::string>& words) {
    const Arguments args(words, {});
    // At least one path is needed, and SIZE_MAX leaves their number open.
    args.expectPositional(1, SIZE_MAX, kSynopsis);
    // Every file is loaded first, so that a bad one prints nothing but the error.
    std::vector<std::unique_ptr<pxhost::PluginLibrary>> plugins;
    for (const std::string& path : args.positional()) {
        plugins.push_back(loadPlugin(path));
    }
    for (size_t p = 0; p < plugins.size(); ++p) {
        const auto modules = plugins[p]->modules();
        // The blank line goes before every plug-in but the first, so the output neither starts nor
        // ends with one.
        std::cout << (p == 0 ? "" : "\n") << args.positional()[p] << ": "
                  << counted(modules.size(), "module", "modules") << '\n';
        TextTable table({"INDEX", "NAME", "ID", "FLAGS", "FLAGS2", "SDK", "ABOUT"});
        for (const pxhost::ModuleInfo& m : modules) {
            table.add({std::to_string(m.index), m.name, m.id, std::to_string(m.flags),
                       std::to_string(m.flags2), std::to_string(m.sdk_version),
                       "\"" + escaped(m.about) + "\""});
        }
        table.printAligned(std::cout, "  ");
    }
    return 0;
}

}  // namespace pxcli
