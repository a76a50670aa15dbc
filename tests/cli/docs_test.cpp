// The module guide's pin tables are pxhost pins --markdown output; each page must be in
// step with the built plug-ins (scripts/update-docs.sh regenerates them).
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "plugin_library.h"
#include "pxhost_runner.h"

namespace {

using pxtest::pluginPath;
using pxtest::runPxhost;
using pxtest::ScratchFolder;

// Group 1, the plug-in, stops at the first space, while group 2, the module, may contain spaces.
// The match takes in the newline, so the table begins on the next line.
const std::regex kTableStart("<!-- pxhost pins ([^ ]+) (.+) --markdown -->\n");
constexpr const char* kTableEnd = "<!-- end -->";
const std::filesystem::path kModulePages = std::filesystem::path(PX_DOCS_DIR) / "modules";

// Checks both ways: each page's table against the program's output, then each module the plug-ins
// report against the names collected from the pages.
TEST(ModuleGuide, PinTablesAreInStepWithThePlugins) {
    ScratchFolder folder;
    std::set<std::string> documented;
    for (const auto& entry : std::filesystem::directory_iterator(kModulePages)) {
        if (entry.path().extension() != ".md") {
            continue;
        }
        const std::string page = pxtest::readFile(entry.path());
        const std::string name = entry.path().filename().string();
        // The match holds iterators into page, so page has to stay a named string that outlives
        // it.
        std::smatch marker;
        // Only the first marker in a page is found, so a second table would go uncompared.
        ASSERT_TRUE(std::regex_search(page, marker, kTableStart)) << name << " has no pin table";
        const size_t start = static_cast<size_t>(marker.position(0) + marker.length(0));
        const size_t end = page.find(kTableEnd, start);
        ASSERT_NE(end, std::string::npos) << name << ": the pin table has no end marker";
        const auto ran =
            runPxhost({"pins", pluginPath(marker[1]), marker[2], "--markdown"}, folder);
        ASSERT_EQ(ran.status, 0) << name << ": " << ran.err;
        // The comparison is exact, down to the newline before the end marker. A mismatch doesn't
        // stop the loop, so one run can report several stale pages.
        EXPECT_EQ(page.substr(start, end - start), ran.out)
            << name << " is out of step with the plug-in; run scripts/update-docs.sh";
        documented.insert(std::string(marker[1]) + " " + std::string(marker[2]));
    }
    // Every module of the three plug-ins has its page.
    for (const char* plugin : {"matrixdec", "matrixenc", "utilkit"}) {
        std::string error;
        const auto library = pxhost::PluginLibrary::load(pluginPath(plugin), &error);
        ASSERT_TRUE(library) << error;
        for (const pxhost::ModuleInfo& module : library->modules()) {
            // The key must equal the marker's text, plug-in, one space, then the module's exact
            // name.
            EXPECT_TRUE(documented.count(std::string(plugin) + " " + module.name))
                << module.name << " of " << plugin << " has no page in docs/modules";
        }
    }
}

}  // namespace
