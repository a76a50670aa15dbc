// Every command line shown in README.md and docs/ ("$ " in a fenced block) runs as written
// from the repository root, and prints what the page shows after it ("..." stands for any
// lines). A page's scripts ("Script `NAME`:" before a fenced block) are its files; the
// repository's examples/ folder is there too.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "pxhost_runner.h"

namespace {

namespace fs = std::filesystem;
using pxtest::ScratchFolder;

constexpr const char* kFence = "```";
constexpr const char* kPrompt = "$ ";
constexpr const char* kAnyLines = "...";
const std::regex kScriptName("^Script `([^`]+)`:\\s*$");

struct Example {
    int line = 0;  // of its first command, in the page
    std::vector<std::string> commands;
    std::vector<std::string> output;
};

struct Page {
    std::vector<std::pair<std::string, std::string>> files;  // name, text
    std::vector<Example> examples;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

Page parsePage(const std::string& text) {
    Page page;
    const std::vector<std::string> lines = linesOf(text);
    std::string script_name;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch name;
        if (std::regex_match(lines[i], name, kScriptName)) {
            script_name = name[1];
            continue;
        }
        if (lines[i].rfind(kFence, 0) != 0) {
            if (!lines[i].empty()) {
                script_name.clear();
            }
            continue;
        }
        std::vector<std::string> block;
        const int first = static_cast<int>(i) + 2;
        for (++i; i < lines.size() && lines[i].rfind(kFence, 0) != 0; ++i) {
            block.push_back(lines[i]);
        }
        if (!script_name.empty()) {
            std::string file;
            for (const std::string& line : block) {
                file += line + "\n";
            }
            page.files.emplace_back(script_name, file);
            script_name.clear();
            continue;
        }
        Example example;
        example.line = first;
        for (size_t k = 0; k < block.size(); ++k) {
            if (block[k].rfind(kPrompt, 0) != 0) {
                example.output.push_back(block[k]);
                continue;
            }
            std::string command = block[k].substr(2);
            while (!command.empty() && command.back() == '\\' && k + 1 < block.size()) {
                command.pop_back();
                command += block[++k];
            }
            example.commands.push_back(command);
        }
        if (!example.commands.empty()) {
            page.examples.push_back(example);
        }
    }
    return page;
}

bool sameLines(const std::vector<std::string>& actual, size_t at,
               const std::vector<std::string>& expected) {
    return at + expected.size() <= actual.size() &&
           std::equal(expected.begin(), expected.end(), actual.begin() + static_cast<long>(at));
}

// The output against the page's: equal, except that "..." lines stand for any lines.
bool matches(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    std::vector<std::vector<std::string>> pieces(1);
    for (const std::string& line : expected) {
        if (line == kAnyLines) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(line);
        }
    }
    if (pieces.size() == 1) {
        return actual == expected;
    }
    if (!sameLines(actual, 0, pieces.front())) {
        return false;
    }
    size_t at = pieces.front().size();
    for (size_t p = 1; p + 1 < pieces.size(); ++p) {
        while (at < actual.size() && !sameLines(actual, at, pieces[p])) {
            ++at;
        }
        if (at == actual.size() && !pieces[p].empty()) {
            return false;
        }
        at += pieces[p].size();
    }
    const std::vector<std::string>& last = pieces.back();
    return actual.size() >= at + last.size() &&
           sameLines(actual, actual.size() - last.size(), last);
}

std::vector<fs::path> documentedPages() {
    const fs::path docs(PX_DOCS_DIR);
    std::vector<fs::path> pages{docs.parent_path() / "README.md"};
    for (const fs::path& folder : {docs, docs / "modules"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".md") {
                pages.push_back(entry.path());
            }
        }
    }
    return pages;
}

// The repository root as the commands see it: the build's program and plug-ins where a
// native build puts them, and the example patches (docs/patches.md) as the repository
// holds them.
void repositoryRoot(const ScratchFolder& root) {
    fs::create_directories(root.path() / "build/native");
    fs::create_directory_symlink(fs::path(PXHOST_PATH).parent_path(),
                                 root.path() / "build/native/bin");
    fs::create_directory_symlink(PX_PLUGIN_DIR, root.path() / "build/native/plugins");
    fs::create_directory_symlink(fs::path(PX_DOCS_DIR).parent_path() / "examples",
                                 root.path() / "examples");
}

// pxhost on the PATH, as for a user who installed it.
std::string onPath(const std::string& command) {
    return "PATH=\"$(dirname \"$PXHOST\"):$PATH\"; " + command;
}

TEST(DocumentedCommands, RunAsWrittenAndPrintWhatThePagesShow) {
    size_t examples = 0;
    for (const fs::path& path : documentedPages()) {
        const Page page = parsePage(pxtest::readFile(path));
        ScratchFolder root;
        repositoryRoot(root);
        for (const auto& [name, text] : page.files) {
            root.write(name, text);
        }
        for (const Example& example : page.examples) {
            ++examples;
            std::string output;
            for (const std::string& command : example.commands) {
                const auto ran = pxtest::runShell(onPath(command), root);
                EXPECT_EQ(ran.status, 0)
                    << path.filename() << ":" << example.line << ": " << command << "\n"
                    << ran.err;
                output += ran.out;
            }
            EXPECT_TRUE(matches(linesOf(output), example.output))
                << path.filename() << ":" << example.line << " shows other output than\n"
                << output;
        }
    }
    EXPECT_GT(examples, 0u) << "no documented commands found";
}

// The example each command's help ends with, run as written from the repository root in
// the order a user meeting them would (tone's file feeds render's, render's inspect's),
// the run's script being the one file the user writes. play is left out: it needs a JACK
// server and a sound card.
TEST(DocumentedCommands, HelpExamplesRunAsWritten) {
    const std::vector<std::string> commands{"tone", "render", "inspect", "list",    "pins",
                                            "plot", "patch",  "run",     "validate"};
    ScratchFolder root;
    repositoryRoot(root);
    root.write("tick.txt", "init\nset MS 100\nset 3 ON\nidle 300\n");
    for (const std::string& command : commands) {
        const auto help = pxtest::runPxhost({"help", command}, root);
        const size_t label = help.out.find("example:\n  ");
        ASSERT_NE(label, std::string::npos) << command << " has no example";
        const size_t start = label + std::string("example:\n  ").size();
        const std::string example = help.out.substr(start, help.out.find('\n', start) - start);
        const auto ran = pxtest::runShell(onPath(example), root);
        EXPECT_EQ(ran.status, 0) << example << "\n" << ran.err;
    }
}

}  // namespace
