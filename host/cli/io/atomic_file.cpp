#include "io/atomic_file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/interruption.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {
constexpr const char* kTemporarySuffix = ".pxhost-XXXXXX";
// A new file's permissions before the umask, as any program's output file gets them
// (the temporary file is made readable by its owner only).
constexpr mode_t kNewFileMode = 0666;

// Temporary files alive now, for the signal handler to remove: fixed storage, as a
// handler may not allocate.
constexpr size_t kMaxLiveFiles = 4;
struct LiveFile {
    std::atomic<bool> used{false};
    char path[PATH_MAX];
};
std::array<LiveFile, kMaxLiveFiles> g_live;
LiveFile* registerLive(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        return nullptr;
    }
    for (LiveFile& file : g_live) {
        if (!file.used.load()) {
            std::memcpy(file.path, path.c_str(), path.size() + 1);
            file.used.store(true);
            return &file;
        }
    }
    return nullptr;
}

}  // namespace

void removeTemporaryFiles() {
    for (LiveFile& file : g_live) {
        if (file.used.load()) {
            unlink(file.path);
        }
    }
}

AtomicFile::AtomicFile(std::string path) : m_path(std::move(path)) {
    // A folder would take the temporary file and refuse only the rename at the end, when
    // all the work is done.
    struct stat status {};
    if (stat(m_path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        throw CliError("cannot write " + m_path + ": " + std::strerror(EISDIR));
    }
    // Listed for the interruption handler before the file exists: mkstemp fills in the name
    // where the handler reads it, so no moment leaves the file made but unlisted.
    const std::string pattern = m_path + kTemporarySuffix;
    LiveFile* live = registerLive(pattern);
    std::vector<char> own(pattern.begin(), pattern.end());
    own.push_back('\0');
    char* name = live != nullptr ? live->path : own.data();
    m_descriptor = mkstemp(name);
    if (m_descriptor < 0) {
        const int error = errno;
        if (live != nullptr) {
            live->used.store(false);
        }
        throw CliError("cannot write " + m_path + ": " + std::strerror(error));
    }
    m_temporary = name;
    m_live = live;
}

AtomicFile::~AtomicFile() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
    }
    if (!m_committed) {
        std::remove(m_temporary.c_str());
    }
    forget();
}

void AtomicFile::forget() {
    if (m_live != nullptr) {
        static_cast<LiveFile*>(m_live)->used.store(false);
        m_live = nullptr;
    }
}

int AtomicFile::takeDescriptor() {
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
}

void AtomicFile::commit() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
        m_descriptor = -1;
    }
    const mode_t mask = umask(0);
    umask(mask);
    chmod(m_temporary.c_str(), kNewFileMode & ~mask);
    if (std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        throw CliError("cannot write " + m_path + ": " + std::strerror(errno));
    }
    m_committed = true;
    forget();
}

void AtomicFile::writeAndCommit(const std::string& text) {
    const int descriptor = takeDescriptor();
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string reason = std::strerror(errno);
            close(descriptor);
            throw CliError("cannot write " + m_path + ": " + reason);
        }
        written += static_cast<size_t>(n);
    }
    if (close(descriptor) != 0) {
        throw CliError("cannot write " + m_path + ": " + std::strerror(errno));
    }
    commit();
}

}  // namespace pxcli
