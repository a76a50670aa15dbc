#include "plugins/windows_host.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_error.h"
#include "plugin_library.h"
#include "plugins/plugin_lookup.h"

namespace pxcli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOwnProgram = "/proc/self/exe";
// Beside an installed pxhost, and in the build tree (build/native/bin/pxhost beside
// build/linux32/bin/pxhost).
constexpr std::array<const char*, 2> kWindowsHosts{"pxhost32", "../../linux32/bin/pxhost"};
constexpr const char* kEmulator = "qemu-i386";
constexpr const char* kJunitOption = "--junit";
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

// Runs `program` as a child and answers its exit status.
int runChild(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& named) {
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = fork();
    if (child == 0) {
        execute(program, arguments, named);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0) {
        fail(std::string("cannot start a pxhost: ") + std::strerror(errno));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kExitFailure;
}

std::string readAll(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// The value of a numeric attribute of the first element named `element` in `xml`.
double attribute(const std::string& xml, const std::string& element, const std::string& name) {
    const size_t start = xml.find("<" + element + " ");
    const size_t at = xml.find(" " + name + "=\"", start);
    if (start == std::string::npos || at == std::string::npos) {
        return 0.0;
    }
    return std::atof(xml.c_str() + at + name.size() + 3);
}

// The testsuite elements of a JUnit document.
std::string suites(const std::string& xml) {
    const size_t first = xml.find("<testsuite ");
    const size_t end = xml.rfind("</testsuites>");
    return first == std::string::npos || end == std::string::npos ? std::string()
                                                                  : xml.substr(first, end - first);
}

// One JUnit document of the suites of both runs, their counts added.
void mergeJunit(const std::string& own, const std::string& foreign, const std::string& output) {
    const std::string a = readAll(own);
    const std::string b = readAll(foreign);
    std::ostringstream merged;
    merged << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"pxhost validate\"";
    for (const char* name : {"tests", "failures", "errors", "skipped"}) {
        merged << ' ' << name << "=\""
               << static_cast<long>(attribute(a, "testsuites", name) +
                                    attribute(b, "testsuites", name))
               << '"';
    }
    merged << " time=\"" << attribute(a, "testsuites", "time") + attribute(b, "testsuites", "time")
           << "\">\n  " << suites(a) << suites(b) << "</testsuites>\n";
    std::ofstream(output, std::ios::binary) << merged.str();
    fs::remove(own);
    fs::remove(foreign);
}

// Runs the own files in this program and the foreign ones in the 32-bit pxhost, the words
// naming the other kind left out of each; ends with the worse status.
[[noreturn]] void runSplit(const std::vector<std::string>& arguments,
                           const std::vector<FileKind>& kinds, const std::string& host,
                           const std::string& named) {
    std::vector<std::string> own{arguments[0]};
    std::vector<std::string> foreign{host};
    std::optional<std::string> junit;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == kJunitOption && i + 1 < arguments.size()) {
            junit = arguments[i + 1];
            own.insert(own.end(), {kJunitOption, *junit + ".own"});
            foreign.insert(foreign.end(), {kJunitOption, *junit + ".foreign"});
            ++i;
            continue;
        }
        if (kinds[i] != FileKind::kForeign) {
            own.push_back(arguments[i]);
        }
        if (kinds[i] != FileKind::kOwn) {
            foreign.push_back(arguments[i]);
        }
    }
    const int own_status = runChild(kOwnProgram, own, named);
    const int foreign_status = runChild(host, foreign, named);
    if (junit) {
        mergeJunit(*junit + ".own", *junit + ".foreign", *junit);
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
    const std::optional<std::string> host = windowsHost();
    if (!host) {
        fail(foreignHostMissing(path));
    }
    std::vector<std::string> arguments = g_arguments;
    arguments[0] = *host;
    execute(*host, arguments, path);
}

}  // namespace pxcli
