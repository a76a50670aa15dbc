#include "plugins/windows_host.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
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

std::optional<std::string> windowsFileNamed(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::optional<std::string> file = findPluginFile(argv[i]);
        if (file && pxhost::PluginLibrary::isWindowsFile(*file)) {
            return argv[i];
        }
    }
    return std::nullopt;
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

}  // namespace

void handOverWindowsFiles(int argc, char** argv) {
    if (pxhost::PluginLibrary::loadsWindowsFiles()) {
        return;
    }
    const std::optional<std::string> named = windowsFileNamed(argc, argv);
    if (!named) {
        return;
    }
    const std::optional<std::string> host = windowsHost();
    if (!host) {
        fail(*named +
             " is a Windows file, which only the 32-bit pxhost loads, and there is none beside "
             "this one (build it: cmake --preset linux32 && cmake --build --preset linux32)");
    }
    std::vector<char*> words{const_cast<char*>(kEmulator), const_cast<char*>(host->c_str())};
    words.insert(words.end(), argv + 1, argv + argc);
    words.push_back(nullptr);
    std::cout.flush();
    execv(host->c_str(), words.data() + 1);
    if (errno == ENOEXEC) {
        // The kernel runs no 32-bit programs: the emulator does.
        execvp(kEmulator, words.data());
        fail(*named + " is a Windows file, which only the 32-bit pxhost loads, and it needs " +
             kEmulator + " to run here (" + std::strerror(errno) +
             "; Debian's package qemu-user has it)");
    }
    fail("cannot run " + *host + ": " + std::strerror(errno));
}

}  // namespace pxcli
