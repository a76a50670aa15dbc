#include "plugins/windows_host.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/file_clash.h"
#include "plugin_library.h"
#include "plugins/plugin_lookup.h"
#include "plugins/report_merge.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOwnProgram = "/proc/self/exe";
// Beside an installed pxhost, and in the build tree (build/native/bin/pxhost beside
// build/linux32/bin/pxhost).
constexpr std::array<const char*, 2> kWindowsHosts{"pxhost32", "../../linux32/bin/pxhost"};
constexpr const char* kEmulator = "qemu-i386";
constexpr const char* kJunitOption = "--junit";
constexpr const char* kJsonOption = "--json";
constexpr const char* kSeedOption = "--seed";
constexpr const char* kValidateCommand = "validate";
constexpr mode_t kFileMode = 0600;
// ELF identification: the magic, then the class byte (1 for 32-bit, 2 for 64-bit files).
constexpr std::array<char, 4> kElfMagic{0x7f, 'E', 'L', 'F'};
constexpr size_t kElfClassByte = 4;
constexpr char kOwnElfClass = sizeof(void*) == 8 ? 2 : 1;

// The command line, kept for a hand-over decided after main's start.
std::vector<std::string> g_arguments;

enum class FileKind { kNone, kOwn, kForeign };

FileKind kindOf(const std::string& path) {
    std::array<char, kElfClassByte + 1> head{};
    std::ifstream(path, std::ios::binary).read(head.data(), head.size());
    if (head[0] == 'M' && head[1] == 'Z') {
        return pxhost::PluginLibrary::loadsWindowsFiles() ? FileKind::kOwn : FileKind::kForeign;
    }
    if (std::equal(kElfMagic.begin(), kElfMagic.end(), head.begin())) {
        return head[kElfClassByte] == kOwnElfClass ? FileKind::kOwn : FileKind::kForeign;
    }
    return FileKind::kNone;
}

FileKind wordKind(const std::string& word) {
    const std::optional<std::string> file = findPluginFile(word);
    return file ? kindOf(*file) : FileKind::kNone;
}

std::optional<std::string> windowsHost() {
    std::error_code error;
    const fs::path program = fs::read_symlink(kOwnProgram, error);
    if (error) {
        return std::nullopt;
    }
    for (const char* candidate : kWindowsHosts) {
        const fs::path host = (program.parent_path() / candidate).lexically_normal();
        if (access(host.c_str(), X_OK) == 0) {
            return host.string();
        }
    }
    return std::nullopt;
}

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "pxhost: " << message << '\n';
    std::exit(kExitFailure);
}

// "win.dll is a Windows file, which only the 32-bit pxhost loads".
std::string foreignText(const std::string& named) {
    const std::optional<std::string> file = findPluginFile(named);
    const bool windows = file && pxhost::PluginLibrary::isWindowsFile(*file);
    return named + (windows ? " is a Windows file" : " is a 32-bit Linux file") +
           ", which only the 32-bit pxhost loads";
}

std::string foreignHostMissing(const std::string& named) {
    return foreignText(named) +
           ", and there is none beside this one (build it: cmake --preset linux32 && cmake "
           "--build --preset linux32)";
}

// What the 32-bit pxhost is built without (there are no 32-bit JACK or Boost libraries to
// build it with): a command line that asks for it is refused here, in one line, rather
// than handed over to be told the command or option is unknown.
struct ForeignHostGap {
    const char* word;  // the command, or an option anywhere on the line
    bool command;
    const char* why;
};
constexpr std::array kForeignHostGaps{
    ForeignHostGap{"play", true, "plays nothing live (it is built without JACK)"},
    ForeignHostGap{"--live", false, "plays nothing live (it is built without JACK)"},
    ForeignHostGap{"--panel", false, "has no --panel (it is built without the panel's server)"},
};

void refuseWhatTheForeignHostLacks(const std::vector<std::string>& arguments,
                                   const std::string& named) {
    for (const ForeignHostGap& gap : kForeignHostGaps) {
        // The command is the first word that is not an option (-q and -v may come first).
        const auto command = std::find_if(arguments.begin() + 1, arguments.end(),
                                          [](const std::string& word) { return word[0] != '-'; });
        const bool asked = gap.command ? command != arguments.end() && *command == gap.word
                                       : std::find(arguments.begin(), arguments.end(), gap.word) !=
                                             arguments.end();
        if (asked) {
            fail(foreignText(named) + ", and it " + gap.why +
                 "; pxhost render and pxhost patch play it into a file");
        }
    }
}

// Replaces this process by `program` with `arguments` (the program's name first), through
// the emulator when the kernel runs no 32-bit programs.
[[noreturn]] void execute(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& named) {
    std::vector<char*> words{const_cast<char*>(kEmulator)};
    for (const std::string& a : arguments) {
        words.push_back(const_cast<char*>(a.c_str()));
    }
    words.push_back(nullptr);
    std::cout.flush();
    execv(program.c_str(), words.data() + 1);
    if (errno == ENOEXEC) {
        words[1] = const_cast<char*>(program.c_str());
        execvp(kEmulator, words.data());
        fail(foreignText(named) + ", and it needs " + kEmulator + " to run here (" +
             std::strerror(errno) + "; Debian's package qemu-user has it)");
    }
    fail("cannot run " + program + ": " + std::strerror(errno));
}

// Runs `program` as a child and answers its exit status; its standard output goes to
// `output` when one is given.
int runChild(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& named, const std::optional<std::string>& output) {
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = fork();
    if (child == 0) {
        if (output) {
            const int file = open(output->c_str(), O_WRONLY | O_CREAT | O_TRUNC, kFileMode);
            if (file < 0 || dup2(file, STDOUT_FILENO) < 0) {
                fail("cannot write " + *output + ": " + std::strerror(errno));
            }
        }
        execute(program, arguments, named);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0) {
        fail(std::string("cannot start a pxhost: ") + std::strerror(errno));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kExitFailure;
}

std::string readAndRemove(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    fs::remove(path);
    return text.str();
}

// Runs the own files in this program and the foreign ones in the 32-bit pxhost, the words
// naming the other kind left out of each; ends with the worse status. validate's two runs
// share one seed, and their JUnit and JSON documents become one.
[[noreturn]] void runSplit(const std::vector<std::string>& arguments,
                           const std::vector<FileKind>& kinds, const std::string& host,
                           const std::string& named) {
    std::vector<std::string> own{arguments[0]};
    std::vector<std::string> foreign{host};
    std::optional<std::string> junit;
    bool json = false;
    bool seeded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == kJunitOption && i + 1 < arguments.size()) {
            junit = arguments[i + 1];
            own.insert(own.end(), {kJunitOption, *junit + ".own"});
            foreign.insert(foreign.end(), {kJunitOption, *junit + ".foreign"});
            ++i;
            continue;
        }
        json = json || arguments[i] == kJsonOption;
        seeded = seeded || arguments[i] == kSeedOption;
        if (kinds[i] != FileKind::kForeign) {
            own.push_back(arguments[i]);
        }
        if (kinds[i] != FileKind::kOwn) {
            foreign.push_back(arguments[i]);
        }
    }
    // The report the two runs' reports become is written here: it must not be a plug-in.
    if (junit) {
        std::vector<NamedFile> plugins;
        for (size_t i = 1; i < arguments.size(); ++i) {
            if (kinds[i] != FileKind::kNone && arguments[i] != *junit) {
                plugins.push_back({"the plug-in", *findPluginFile(arguments[i])});
            }
        }
        try {
            refuseFileClashes(plugins, {{kJunitOption, *junit}});
        } catch (const UsageError& error) {
            std::cerr << "pxhost: " << error.what() << '\n';
            std::exit(kExitUsage);
        }
    }
    const auto command = std::find_if(arguments.begin() + 1, arguments.end(),
                                      [](const std::string& word) { return word[0] != '-'; });
    if (!seeded && command != arguments.end() && *command == kValidateCommand) {
        const std::string seed = std::to_string(std::random_device()());
        own.insert(own.end(), {kSeedOption, seed});
        foreign.insert(foreign.end(), {kSeedOption, seed});
    }
    const fs::path folder = fs::temp_directory_path();
    const std::string pid = std::to_string(getpid());
    const std::optional<std::string> own_json =
        json ? std::optional((folder / ("pxhost-" + pid + "-own.json")).string()) : std::nullopt;
    const std::optional<std::string> foreign_json =
        json ? std::optional((folder / ("pxhost-" + pid + "-foreign.json")).string())
             : std::nullopt;
    const int own_status = runChild(kOwnProgram, own, named, own_json);
    const int foreign_status = runChild(host, foreign, named, foreign_json);
    if (junit) {
        try {
            mergeJunitFiles(*junit + ".own", *junit + ".foreign", *junit);
        } catch (const CliError& error) {
            std::cerr << "pxhost: " << error.what() << '\n';
            std::exit(kExitFailure);
        }
    }
    if (json) {
        std::cout << mergeJsonTexts(readAndRemove(*own_json), readAndRemove(*foreign_json));
        std::cout.flush();
    }
    std::exit(std::max(own_status, foreign_status));
}

}  // namespace

void handOverWindowsFiles(int argc, char** argv) {
    g_arguments.assign(argv, argv + argc);
    if (pxhost::PluginLibrary::loadsWindowsFiles()) {
        return;
    }
    std::vector<FileKind> kinds(g_arguments.size(), FileKind::kNone);
    std::optional<std::string> named;
    bool own_named = false;
    for (size_t i = 1; i < g_arguments.size(); ++i) {
        kinds[i] = wordKind(g_arguments[i]);
        if (kinds[i] == FileKind::kForeign && !named) {
            named = g_arguments[i];
        }
        own_named = own_named || kinds[i] == FileKind::kOwn;
    }
    if (!named) {
        return;
    }
    refuseWhatTheForeignHostLacks(g_arguments, *named);
    const std::optional<std::string> host = windowsHost();
    if (!host) {
        fail(foreignHostMissing(*named));
    }
    if (own_named) {
        runSplit(g_arguments, kinds, *host, *named);
    }
    std::vector<std::string> arguments = g_arguments;
    arguments[0] = *host;
    execute(*host, arguments, *named);
}

void handOverForeignFile(const std::string& path) {
    if (pxhost::PluginLibrary::loadsWindowsFiles() || g_arguments.empty() ||
        kindOf(path) != FileKind::kForeign) {
        return;
    }
    refuseWhatTheForeignHostLacks(g_arguments, path);
    const std::optional<std::string> host = windowsHost();
    if (!host) {
        fail(foreignHostMissing(path));
    }
    std::vector<std::string> arguments = g_arguments;
    arguments[0] = *host;
    execute(*host, arguments, path);
}

}  // namespace pxcli
