/*
 * Reads a plug-in's module list either in a child process or in this one. The child sends a flat
 * series of texts, and the parent judges from how far the series got, together with how the child
 * ended, what became of the plug-in. sendListing and readRows must therefore agree on the order
 * and number of items.
 */
#include "plugins/plugin_listing.h"

#include "io/child_process.h"
#include "plugins/plugin_lookup.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

// The child's report: kLoaded once the library is in, then kListed and seven items a row,
// or kNotLoaded and the reason.
constexpr const char* kLoaded = "loaded";
constexpr const char* kListed = "listed";
constexpr const char* kNotLoaded = "not loaded";
// Must equal the number of items sendListing sends for a module and cover the offsets readRows
// uses; otherwise later rows shift.
constexpr size_t kItemsPerRow = 7;
constexpr const char* kLoadingStage = "loading: ";
constexpr const char* kListingStage = "listing its modules: ";

void sendListing(const std::string& path, ChildChannel& channel) {
    std::unique_ptr<pxhost::PluginLibrary> plugin;
    try {
        plugin = loadPlugin(path);
    } catch (const CliError& error) {
        channel.send(kNotLoaded);
        channel.send(error.what());
        return;
    }
    // Sent before modules() runs the plug-in's own code. If the child dies there, this marker is
    // what tells the parent that loading had succeeded.
    channel.send(kLoaded);
    const std::vector<pxhost::ModuleInfo> modules = plugin->modules();
    // Sent once the registry has been read, so a plug-in with no modules still counts as listed.
    channel.send(kListed);
    for (const pxhost::ModuleInfo& m : modules) {
        // The channel carries texts, so numbers go as decimals and readRows turns them back with
        // std::stoi.
        for (const std::string& item :
             {std::to_string(m.index), m.name, m.id, m.about, std::to_string(m.flags),
              std::to_string(m.flags2), std::to_string(m.sdk_version)}) {
            channel.send(item);
        }
    }
}

std::vector<pxhost::ModuleInfo> readRows(const std::vector<std::string>& items, size_t first) {
    std::vector<pxhost::ModuleInfo> rows;
    // Only whole rows are read; a shorter rest is dropped. With 16 items and first = 2, rows start
    // at 2 and 9.
    for (size_t at = first; at + kItemsPerRow <= items.size(); at += kItemsPerRow) {
        pxhost::ModuleInfo m;
        m.index = std::stoi(items[at]);
        m.name = items[at + 1];
        m.id = items[at + 2];
        m.about = items[at + 3];
        m.flags = std::stoi(items[at + 4]);
        m.flags2 = std::stoi(items[at + 5]);
        m.sdk_version = std::stoi(items[at + 6]);
        rows.push_back(std::move(m));
    }
    return rows;
}

}  // namespace

const char* listingStatusName(ListingStatus status) {
    switch (status) {
    case ListingStatus::kListed:
        return "listed";
    case ListingStatus::kNotLoaded:
        return "not loaded";
    case ListingStatus::kCrashed:
        return "crashed";
    case ListingStatus::kTimedOut:
        return "timed out";
    case ListingStatus::kInterrupted:
        return "interrupted";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}

PluginListing listInChild(const std::string& path, int timeout_seconds) {
    const ChildReport report =
        runInChild([&path](ChildChannel& channel) { sendListing(path, channel); }, timeout_seconds);
    const std::vector<std::string>& items = report.items;
    PluginListing listing;
    const bool loaded = !items.empty() && items[0] == kLoaded;
    if (report.ending == ChildReport::Ending::kFinished) {
        // In a finished report the second item is either kListed, with rows from item 2 on, or the
        // reason loading failed.
        if (loaded && items.size() > 1 && items[1] == kListed) {
            listing.modules = readRows(items, 2);
        } else {
            listing.status = ListingStatus::kNotLoaded;
            listing.reason = items.size() > 1 ? items[1] : "the loader gave no reason";
        }
        return listing;
    }
    if (report.ending == ChildReport::Ending::kInterrupted) {
        listing.status = ListingStatus::kInterrupted;
        // An interruption says nothing about the plug-in, so its reason gets no stage in front.
        listing.reason = report.reason;
        return listing;
    }
    if (report.ending == ChildReport::Ending::kTimedOut) {
        listing.status = ListingStatus::kTimedOut;
    } else {
        // The same crash is judged by its stage: before kLoaded arrived the file counts as not
        // loaded, after it as crashed.
        listing.status = loaded ? ListingStatus::kCrashed : ListingStatus::kNotLoaded;
    }
    // A timeout or crash names its stage, so the reason begins with "loading: " or "listing its
    // modules: ".
    listing.reason = (loaded ? kListingStage : kLoadingStage) + report.reason;
    return listing;
}

// loaded must point to a unique_ptr, which then owns the library. When loading fails, loadPlugin
// throws before the assignment and the pointer keeps what it held. Without a child process, a
// crash in the plug-in ends this process.
PluginListing listHere(const std::string& path, std::unique_ptr<pxhost::PluginLibrary>* loaded) {
    PluginListing listing;
    try {
        *loaded = loadPlugin(path);
    } catch (const CliError& error) {
        listing.status = ListingStatus::kNotLoaded;
        listing.reason = error.what();
        return listing;
    }
    listing.modules = (*loaded)->modules();
    return listing;
}

}  // namespace pxcli
