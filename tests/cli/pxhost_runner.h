// Running the built pxhost program from the tests, in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loaded_plugin.h"
#include "plugin_paths.h"

namespace pxtest {

// The number of modules a plug-in offers, as the reference host reads its registry: what
// pxhost must report, whatever modules a plug-in gains.
inline int moduleCount(const std::string& name) {
    return static_cast<int>(plugin(name).modules().size());
}

// A sanitizer build: its runtimes take the C library's functions over (no real-time watch),
// would report libjack's own allocations as leaks, and must be in any program that loads
// its plug-in binaries. Tests of what it changes skip such builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

struct Ran {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scratch folder, removed with everything in it at the end of the test.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "pxhost-test-XXXXXX").string();
        m_path = mkdtemp(name.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    // The names of the files in the folder.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path / name) << text;
        return *this / name;
    }

private:
    std::filesystem::path m_path;
};

// How long a run may take before the test stops it and fails: well within ctest's time-out,
// so that a hang fails the test by itself and leaves no processes behind.
inline constexpr std::chrono::seconds kPatience{90};

// Starts a process in `folder` with its output going to files there and runs `program`
// in it, in a process group of its own, so that a run that hangs can be stopped with
// every process it started.
template <typename Program>
pid_t startIn(const ScratchFolder& folder, const Program& program) {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        if (chdir(folder.path().c_str()) != 0 ||
            !freopen((folder / ".stdout").c_str(), "w", stdout) ||
            !freopen((folder / ".stderr").c_str(), "w", stderr)) {
            _exit(127);
        }
        program();
        _exit(127);
    }
    setpgid(child, child);
    return child;
}

// Waits for a process startIn started, at most `patience`, and answers what it wrote and
// how it ended; one still running then is killed with its group, and the test fails.
inline Ran finish(pid_t child, const ScratchFolder& folder, std::chrono::seconds patience) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= give_up) {
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "still running after " << patience.count() << " s; stopped";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Ran ran;
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = readFile(folder / ".stdout");
    ran.err = readFile(folder / ".stderr");
    std::filesystem::remove(folder / ".stdout");
    std::filesystem::remove(folder / ".stderr");
    return ran;
}

// Runs pxhost with the arguments in `folder`, capturing its output and exit status.
inline Ran runPxhost(const std::vector<std::string>& args, const ScratchFolder& folder,
                     std::chrono::seconds patience = kPatience) {
    const pid_t child = startIn(folder, [&args] {
        std::vector<char*> argv{const_cast<char*>(PXHOST_PATH)};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(PXHOST_PATH, argv.data());
    });
    return finish(child, folder, patience);
}

// Runs a shell command line in `folder`, $PXHOST naming the built program: for
// redirections and limits a test sets up as a user's shell would.
inline Ran runShell(const std::string& command, const ScratchFolder& folder) {
    const pid_t child = startIn(folder, [&command] {
        if (setenv("PXHOST", PXHOST_PATH, 1) == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        }
    });
    return finish(child, folder, kPatience);
}

inline std::string fixturePlugin(const std::string& name) { return fixturePath(name); }

// ---- Sound files ----------------------------------------------------------------

struct Signal {
    int rate = 48000;
    std::vector<std::vector<float>> channels;
};

inline void writeWav(const std::string& path, const Signal& signal) {
    SF_INFO info{};
    info.samplerate = signal.rate;
    info.channels = static_cast<int>(signal.channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const size_t frames = signal.channels.front().size();
    std::vector<float> interleaved;
    for (size_t f = 0; f < frames; ++f) {
        for (const auto& channel : signal.channels) {
            interleaved.push_back(channel[f]);
        }
    }
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

inline Signal readWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Signal signal;
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return signal;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    signal.rate = info.samplerate;
    signal.channels.assign(static_cast<size_t>(info.channels),
                           std::vector<float>(static_cast<size_t>(info.frames)));
    for (size_t f = 0; f < static_cast<size_t>(info.frames); ++f) {
        for (size_t c = 0; c < signal.channels.size(); ++c) {
            signal.channels[c][f] = interleaved[f * signal.channels.size() + c];
        }
    }
    return signal;
}

}  // namespace pxtest
