// Running the built pxhost program from the tests, in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "loaded_plugin.h"
#include "plugin_paths.h"

namespace pxtest {

// The number of modules a plug-in offers, as the reference host reads its registry: what
// pxhost must report, whatever modules a plug-in gains.
inline int moduleCount(const std::string& name) {
    return static_cast<int>(plugin(name).modules().size());
}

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

// Runs pxhost with the arguments in `folder`, capturing its output and exit status.
inline Ran runPxhost(const std::vector<std::string>& args, const ScratchFolder& folder) {
    const std::string out_path = folder / ".stdout";
    const std::string err_path = folder / ".stderr";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.path().c_str()) != 0 || !freopen(out_path.c_str(), "w", stdout) ||
            !freopen(err_path.c_str(), "w", stderr)) {
            _exit(127);
        }
        std::vector<char*> argv{const_cast<char*>(PXHOST_PATH)};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(PXHOST_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Ran ran;
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = readFile(out_path);
    ran.err = readFile(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return ran;
}

// Runs a shell command line in `folder`, $PXHOST naming the built program: for
// redirections and limits a test sets up as a user's shell would.
inline Ran runShell(const std::string& command, const ScratchFolder& folder) {
    const std::string out_path = folder / ".stdout";
    const std::string err_path = folder / ".stderr";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.path().c_str()) != 0 || !freopen(out_path.c_str(), "w", stdout) ||
            !freopen(err_path.c_str(), "w", stderr) || setenv("PXHOST", PXHOST_PATH, 1) != 0) {
            _exit(127);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Ran ran;
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = readFile(out_path);
    ran.err = readFile(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return ran;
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
