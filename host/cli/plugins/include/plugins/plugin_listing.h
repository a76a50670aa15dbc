// A plug-in's registry, read in a child process: a file that cannot be loaded, or a
// getModuleProperties that crashes or never returns, is reported for that file alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin_library.h"

namespace pxcli {

enum class ListingStatus { kListed, kNotLoaded, kCrashed, kTimedOut, kInterrupted };

// "listed", "not loaded", "crashed", "timed out", "interrupted".
const char* listingStatusName(ListingStatus status);

struct PluginListing {
    ListingStatus status = ListingStatus::kListed;
    std::string reason;  // what went wrong, when not listed
    // The registry rows; `raw` is empty, its texts lived in the child.
    std::vector<pxhost::ModuleInfo> modules;
};

// Loads the file and reads its registry in a child process stopped after `timeout_seconds`.
// A crash while loading counts as not loaded; one while reading the registry as crashed.
PluginListing listInChild(const std::string& path, int timeout_seconds);

// The same in this process, for debugging; `loaded` keeps the library when it loads.
PluginListing listHere(const std::string& path, std::unique_ptr<pxhost::PluginLibrary>* loaded);

}  // namespace pxcli
