// The options of every command: --help, the manual page and the bash completion say the
// same of them, the parser bounds each by its type, and each run refuses another run's.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "pxhost_runner.h"

namespace {

using pxtest::runPxhost;
using pxtest::runShell;
using pxtest::ScratchFolder;

constexpr const char* kCommands[] = {"list",     "pins", "render", "run",     "patch",
                                     "validate", "plot", "tone",   "inspect", "play"};
constexpr size_t kMeaningColumn = 22;

// Whitespace runs made one space, as text wrapped and unwrapped compares.
std::string oneLine(const std::string& text) {
    return std::regex_replace(std::regex_replace(text, std::regex("\\s+"), " "),
                              std::regex("^ | $"), "");
}

// Option name -> its meaning, from a command's --help: "  [-t, ]--NAME [VALUE]  MEANING",
// continued at the meaning column.
std::map<std::string, std::string> helpOptions(const std::string& help) {
    std::map<std::string, std::string> options;
    std::istringstream lines(help.substr(help.find("\noptions:\n") + 1));
    std::string line;
    std::string current;
    const std::regex head("^  (?:-\\w, )?--([a-z-]+)(?: \\S+)?(?:  +(.*))?$");
    std::smatch match;
    while (std::getline(lines, line) && !line.starts_with("-q and -v")) {
        if (std::regex_match(line, match, head)) {
            current = match[1];
            options[current] = match[2];
        } else if (!current.empty() && line.starts_with(std::string(kMeaningColumn, ' '))) {
            options[current] += " " + line;
        }
    }
    for (auto& [name, meaning] : options) {
        meaning = oneLine(meaning);
    }
    return options;
}

// The same from the manual page's section of the command: "`[-t, ]--NAME [VALUE]`\n:   MEANING",
// Markdown's escapes taken back.
std::map<std::string, std::string> manualOptions(const std::string& manual,
                                                 const std::string& command) {
    const size_t start = manual.find("\n## " + command + "\n");
    const std::string section = manual.substr(start, manual.find("\n## ", start + 1) - start);
    std::map<std::string, std::string> options;
    const std::regex entry("`(?:-\\w, )?--([a-z-]+)(?: [^`]+)?`\n:   ([^\n]*)");
    for (std::sregex_iterator it(section.begin(), section.end(), entry), end; it != end; ++it) {
        options[(*it)[1]] =
            oneLine(std::regex_replace((*it)[2].str(), std::regex("\\\\(.)"), "$1"));
    }
    return options;
}

// A value default as the help states it: "(default 512)", not "(default: IN's)".
std::string defaultValue(const std::string& meaning) {
    std::smatch match;
    return std::regex_search(meaning, match, std::regex("\\(default ([^):]+)\\)$")) ? match[1].str()
                                                                                    : "";
}

// What the completion offers after `pxhost WORDS...`, the last word the one completed.
std::vector<std::string> completed(const ScratchFolder& folder, const std::string& words) {
    const auto ran =
        runShell("bash -c 'source ./pxhost.bash; COMP_WORDS=(pxhost " + words +
                     "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _pxhost; printf \"%s\\n\" "
                     "\"${COMPREPLY[@]}\"'",
                 folder);
    EXPECT_EQ(ran.status, 0) << ran.err;
    std::vector<std::string> offered;
    std::istringstream lines(ran.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            offered.push_back(line);
        }
    }
    return offered;
}

bool offers(const std::vector<std::string>& offered, const std::string& word) {
    return std::find(offered.begin(), offered.end(), word) != offered.end();
}

ScratchFolder& withCompletion(ScratchFolder& folder) {
    const auto script = runPxhost({"help", "--completion", "bash"}, folder);
    EXPECT_EQ(script.status, 0) << script.err;
    std::ofstream(folder / "pxhost.bash") << script.out;
    return folder;
}

// --help, the manual page and the completion list the same options, the same meanings and
// the same defaults, for every command.
TEST(PxhostOptions, HelpManualAndCompletionAgree) {
    ScratchFolder folder;
    withCompletion(folder);
    const std::string manual = runPxhost({"help", "--manual"}, folder).out;
    for (const char* command : kCommands) {
        SCOPED_TRACE(command);
        const auto help = runPxhost({"help", command}, folder);
        ASSERT_EQ(help.status, 0) << help.err;
        const auto from_help = helpOptions(help.out);
        ASSERT_FALSE(from_help.empty()) << help.out;
        EXPECT_EQ(from_help, manualOptions(manual, command));
        const std::vector<std::string> options = completed(folder, std::string(command) + " --");
        for (const auto& [name, meaning] : from_help) {
            EXPECT_TRUE(offers(options, "--" + name)) << name;
            if (const std::string value = defaultValue(meaning); !value.empty()) {
                EXPECT_TRUE(
                    offers(completed(folder, std::string(command) + " --" + name + " \"\""), value))
                    << "--" << name << " defaults to " << value;
            }
        }
        EXPECT_EQ(options.size(), from_help.size() + 3) << "and --help, --quiet, --verbose";
    }
}

// The completion loads in bash, completes commands, choices and an option's default.
TEST(PxhostOptions, BashCompletionLoadsAndCompletes) {
    ScratchFolder folder;
    withCompletion(folder);
    const auto loaded = runShell("bash -c 'source ./pxhost.bash; complete -p pxhost'", folder);
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("-F _pxhost pxhost"), std::string::npos) << loaded.out;
    EXPECT_EQ(completed(folder, "ren"), std::vector<std::string>{"render"});
    EXPECT_EQ(completed(folder, "render in.wav --bl"), std::vector<std::string>{"--block"});
    EXPECT_EQ(completed(folder, "render --bits 2"), std::vector<std::string>{"24"});
    EXPECT_EQ(completed(folder, "render -t f"), std::vector<std::string>{"flac"});
    EXPECT_EQ(completed(folder, "tone --noise \"\""), (std::vector<std::string>{"white", "pink"}));
    EXPECT_EQ(completed(folder, "help --ma"), std::vector<std::string>{"--manual"});
    // A file-valued option completes file names.
    std::ofstream(folder / "steps.txt") << "";
    EXPECT_EQ(completed(folder, "run --script ste"), std::vector<std::string>{"steps.txt"});
}

// Values out of an option's type or range, and options the command does not take, are
// usage errors naming the option, whichever command reads them.
TEST(PxhostOptions, TheParserBoundsEachOptionByItsRow) {
    ScratchFolder folder;
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"render", "a", "b", "c", "d", "--block", "1048577"},
         "--block wants a whole number from 1 to 1048576 frames, not \"1048577\""},
        {{"render", "a", "b", "c", "d", "--block", "4.5"}, "--block wants a whole number"},
        {{"render", "a", "b", "c", "d", "--block", "99999999999999999999"},
         "--block wants a whole number"},
        {{"render", "a", "b", "c", "d", "--block="}, "--block wants a whole number"},
        {{"run", "a", "b", "--panel", "--port", "65536"},
         "--port wants a whole number from 0 to 65535"},
        {{"tone", "t.wav", "--seconds", "3601"}, "--seconds wants a number from 0 to 3600 s"},
        {{"tone", "t.wav", "--seconds", "nan"}, "--seconds wants a number"},
        {{"tone", "t.wav", "--seconds", "1x"}, "--seconds wants a number"},
        {{"tone", "t.wav", "--rate", "0.5"}, "--rate wants a number from 1 to 768000 Hz"},
        {{"tone", "t.wav", "--rate", "44100.5"}, "--rate wants a whole number of Hz"},
        {{"tone", "t.wav", "--channels", "65"}, "--channels wants a whole number from 1 to 64"},
        {{"tone", "t.wav", "--frequency", "30000"},
         "--frequency wants a number from 0 to 24000 Hz"},
        {{"tone", "t.wav", "--bits", "8"}, "--bits takes 16, 24 or 32, not 8"},
        {{"tone", "t.wav", "--noise=red"}, "--noise takes white or pink, not red"},
        {{"tone", "t.wav", "--block", "512"}, "unknown option --block"},
        {{"pins", "a", "b", "--markdown=yes"}, "option --markdown takes no value"},
        {{"validate", "--seed", "-1", "x.so"}, "--seed wants a whole number from 0"},
        {{"list", "--timeout"}, "option --timeout needs a value"},
        {{"play", "a", "b", "--block", "64"}, "unknown option --block"},
        // One bound for a run's length, offline, live or on a panel.
        {{"patch", "p.toml", "--seconds", "604801"}, "--seconds wants a number from 0 to 604800 s"},
        {{"patch", "p.toml", "--live", "--seconds", "604801"},
         "--seconds wants a number from 0 to 604800 s"},
        {{"play", "a", "b", "--seconds", "604801"}, "--seconds wants a number from 0 to 604800 s"},
    };
    for (const auto& c : cases) {
        const auto ran = runPxhost(c.args, folder);
        EXPECT_EQ(ran.status, 2) << c.args[0] << ' ' << c.args.back();
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        EXPECT_TRUE(ran.out.empty()) << ran.out;
    }
}

// An offline patch refuses what only a live run does, and a live one what only an offline
// run does (a panel's options want --panel, live or not), before reading the patch.
TEST(PxhostOptions, EachRunRefusesTheOptionsOfAnother) {
    ScratchFolder folder;
    const struct {
        std::vector<std::string> extra;
        const char* message;
    } cases[] = {
        {{"--set", "a.b=1"}, "--set is for --live runs"},
        {{"--loop"}, "--loop is for --live runs"},
        {{"--name", "x"}, "--name is for --live runs"},
        {{"--connect"}, "--connect is for --live runs"},
        {{"--live", "--block", "64"}, "--block is for offline runs, not --live"},
        {{"--live", "--threads"}, "--threads is for offline runs, not --live"},
        {{"--live", "--port", "1"}, "--port and --open are for --panel"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"patch", "missing.toml", "in.wav", "out.wav"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto ran = runPxhost(args, folder);
        EXPECT_EQ(ran.status, 2) << c.message;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
    }
}

}  // namespace
