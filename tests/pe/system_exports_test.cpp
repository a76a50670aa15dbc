// The names the host lets a Windows image import from KERNEL32.dll and msvcrt.dll, as the
// build generated them, against the cross toolchain's import libraries read afresh: every
// name there is in the lists and every name in the lists is found, each list sorted (the
// lookup is a binary search) and without repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "win32_system_exports.h"

namespace {

std::string outputOf(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char buffer[4096];
    while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        text.append(buffer, got);
    }
    pclose(pipe);
    return text;
}

// The export names of lib<name>.a: each import stub defines "__imp_<name>" in the i386
// decoration (a leading "_", "@<bytes>" after stdcall names).
std::set<std::string> importLibraryNames(const std::string& name) {
    std::string library =
        outputOf(std::string(PX_MINGW_CXX) + " -print-file-name=lib" + name + ".a");
    library.erase(library.find_last_not_of("\r\n") + 1);
    const std::string symbols = outputOf(std::string(PX_MINGW_NM) + " " + library + " 2>/dev/null");
    const std::regex stub("^[0-9a-f]+ I __imp__?([^@\\s]+)(@[0-9]+)?$");
    std::set<std::string> names;
    std::istringstream lines(symbols);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, stub)) {
            names.insert(match[1]);
        }
    }
    return names;
}

TEST(PeLoaderSystemExports, ListsHoldEveryNameOfTheImportLibrariesOnceInOrder) {
    const struct {
        const char* library;
        const char* dll;
        std::span<const std::string_view> generated;
    } lists[] = {
        {"kernel32", "KERNEL32.dll", pxhost::win32::kKernel32SystemExports},
        {"msvcrt", "msvcrt.dll", pxhost::win32::kMsvcrtSystemExports},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.dll);
        EXPECT_TRUE(std::is_sorted(list.generated.begin(), list.generated.end()));
        EXPECT_EQ(std::adjacent_find(list.generated.begin(), list.generated.end()),
                  list.generated.end());
        for (const std::string_view name : list.generated) {
            EXPECT_TRUE(pxhost::win32::systemExports(list.dll, std::string(name))) << name;
        }
        const std::set<std::string> expected = importLibraryNames(list.library);
        ASSERT_FALSE(expected.empty());
        const std::set<std::string> generated(list.generated.begin(), list.generated.end());
        std::vector<std::string> missing;
        std::vector<std::string> extra;
        std::set_difference(expected.begin(), expected.end(), generated.begin(), generated.end(),
                            std::back_inserter(missing));
        std::set_difference(generated.begin(), generated.end(), expected.begin(), expected.end(),
                            std::back_inserter(extra));
        EXPECT_TRUE(missing.empty()) << "missing, first: " << missing.front();
        EXPECT_TRUE(extra.empty()) << "not in the library, first: " << extra.front();
    }
}

}  // namespace
