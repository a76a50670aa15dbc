#include "commands/list_command.h"

#include <iostream>

#include "commands/arguments.h"
#include "commands/option_table.h"
#include "plugins/plugin_listing.h"
#include "text/cli_error.h"
#include "text/text_format.h"
#include "text/text_table.h"

namespace pxcli {
namespace {
constexpr const char* kSynopsis = "pxhost list PLUGIN... [--timeout S]";
// Reading a registry takes no time; a plug-in still at it after this is stuck.
}  // namespace

const CommandUsage kListUsage{"list",
                              kSynopsis,
                              "the modules of each plug-in",
                              {&kListTimeoutOption},
                              "pxhost list utilkit matrixdec"};

int listCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kListUsage.options);
    args.expectPositional(kSynopsis);
    const int timeout = static_cast<int>(*args.whole("timeout"));
    // Each file is read in a child process: one that cannot be loaded, crashes or hangs
    // is reported on standard error and the others are still listed.
    int status = kExitSuccess;
    bool first = true;
    for (const std::string& path : args.positional()) {
        const PluginListing listing = listInChild(path, timeout);
        if (listing.status != ListingStatus::kListed) {
            std::cerr << "pxhost list: " << path << ": " << listingStatusName(listing.status)
                      << ", " << listing.reason << std::endl;
            status = kExitFailure;
            continue;
        }
        std::cout << (first ? "" : "\n") << path << ": "
                  << counted(listing.modules.size(), "module", "modules") << '\n';
        first = false;
        TextTable table({"INDEX", "NAME", "ID", "FLAGS", "FLAGS2", "SDK", "ABOUT"});
        for (const pxhost::ModuleInfo& m : listing.modules) {
            table.add({std::to_string(m.index), m.name, m.id, std::to_string(m.flags),
                       std::to_string(m.flags2), std::to_string(m.sdk_version),
                       "\"" + escaped(m.about) + "\""});
        }
        table.printAligned(std::cout, "  ");
        std::cout.flush();
    }
    return status;
}

}  // namespace pxcli
