// The module guide's pin tables are pxhost pins --markdown output, and README's module list
// is the registries' modules with their pages; each must be in step with the built plug-ins
// (scripts/update-docs.sh regenerates them).
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "plugin_library.h"
#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

// Group 1 is the plug-in, which cannot contain a space; group 2 is the module, and it stays on the
// marker's line because the dot does not match a newline. The newline at the end of the pattern
// makes a match stop where the table begins.
const std::regex kTableStart("<!-- pxhost pins ([^ ]+) (.+) --markdown -->\n");
// Pin tables and README's list share this end marker, so each search for it starts after the
// matching start marker.
constexpr const char* kTableEnd = "<!-- end -->";
const std::filesystem::path kModulePages = std::filesystem::path(PX_DOCS_DIR) / "modules";
// The order counts: README's expected list is built plug-in by plug-in in this sequence. A plug-in
// has its modules checked for pages only if it is named here.
const char* const kShippedPlugins[] = {"matrixdec", "matrixenc", "utilkit"};

// Each page's file name and first line, by the "PLUGIN MODULE" its pin table names.
struct Page {
    std::string file;
    std::string title;
};

// A page without a pin table marker is left out silently; PinTablesAreInStepWithThePlugins is the
// test that fails for it. A page of a single line without a newline gives that whole line as its
// title.
std::map<std::string, Page> pagesByModule() {
    std::map<std::string, Page> pages;
    for (const auto& entry : std::filesystem::directory_iterator(kModulePages)) {
        if (entry.path().extension() != ".md") {
            continue;
        }
        // Kept in a variable because marker holds iterators into this string.
        const std::string page = pxtest::readFile(entry.path());
        std::smatch marker;
        if (std::regex_search(page, marker, kTableStart)) {
            pages[std::string(marker[1]) + " " + std::string(marker[2])] = {
                entry.path().filename().string(), page.substr(0, page.find('\n'))};
        }
    }
    return pages;
}

TEST(ModuleGuide, PinTablesAreInStepWithThePlugins) {
    ScratchFolder folder;
    std::set<std::string> documented;
    for (const auto& entry : std::filesystem::directory_iterator(kModulePages)) {
        if (entry.path().extension() != ".md") {
            continue;
        }
        const std::string page = pxtest::readFile(entry.path());
        const std::string name = entry.path().filename().string();
        std::smatch marker;
        ASSERT_TRUE(std::regex_search(page, marker, kTableStart)) << name << " has no pin table";
        const size_t start = static_cast<size_t>(marker.position(0) + marker.length(0));
        const size_t end = page.find(kTableEnd, start);
        ASSERT_NE(end, std::string::npos) << name << ": the pin table has no end marker";
        // The command is run as the marker names it, and the text between the markers must equal
        // its whole output, final newline included.
        const auto ran =
            runPxhost({"pins", pluginPath(marker[1]), marker[2], "--markdown"}, folder);
        ASSERT_EQ(ran.status, 0) << name << ": " << ran.err;
        EXPECT_EQ(page.substr(start, end - start), ran.out)
            << name << " is out of step with the plug-in; run scripts/update-docs.sh";
        documented.insert(std::string(marker[1]) + " " + std::string(marker[2]));
    }
    // Every module of the three plug-ins has its page.
    for (const char* plugin : kShippedPlugins) {
        std::string error;
        const auto library = pxhost::PluginLibrary::load(pluginPath(plugin), &error);
        ASSERT_TRUE(library) << error;
        for (const pxhost::ModuleInfo& module : library->modules()) {
            EXPECT_TRUE(documented.count(std::string(plugin) + " " + module.name))
                << module.name << " of " << plugin << " has no page in docs/modules";
        }
    }
}

// README lists every module in registry order, linked to its page, with the rest of the
// page's title: a new module's row appears there by scripts/update-docs.sh, not by hand.
TEST(ModuleGuide, ReadmeListsEveryModuleWithItsPage) {
    const std::string readme =
        pxtest::readFile(std::filesystem::path(PX_DOCS_DIR).parent_path() / "README.md");
    // The wording after the colon is free, but the marker must stay on one line.
    const std::regex list_start("<!-- pxhost modules: [^\n]*-->\n");
    std::smatch marker;
    ASSERT_TRUE(std::regex_search(readme, marker, list_start)) << "README has no module list";
    const size_t start = static_cast<size_t>(marker.position(0) + marker.length(0));
    const size_t end = readme.find(kTableEnd, start);
    ASSERT_NE(end, std::string::npos) << "README's module list has no end marker";

    const std::map<std::string, Page> pages = pagesByModule();
    std::string expected;
    for (const char* plugin : kShippedPlugins) {
        std::string error;
        const auto library = pxhost::PluginLibrary::load(pluginPath(plugin), &error);
        ASSERT_TRUE(library) << error;
        for (const pxhost::ModuleInfo& module : library->modules()) {
            const auto page = pages.find(std::string(plugin) + " " + module.name);
            ASSERT_NE(page, pages.end()) << module.name << " of " << plugin << " has no page";
            // For zk_Tick the heading is "# zk_Tick: ", 11 characters, and the row takes the title
            // from character 11 on. The assertion comes first because substr throws when the title
            // is shorter than that.
            const std::string heading = "# " + module.name + ": ";
            ASSERT_EQ(page->second.title.rfind(heading, 0), 0U)
                << page->second.file << " does not start \"" << heading << "\"";
            expected += "- [" + module.name + "](docs/modules/" + page->second.file +
                        "): " + page->second.title.substr(heading.size()) + "\n";
        }
    }
    // Comparing the whole text also catches a row left over from a removed module and rows in the
    // wrong order.
    EXPECT_EQ(readme.substr(start, end - start), expected)
        << "README's module list is out of step with the plug-ins; run scripts/update-docs.sh";
}

}  // namespace
