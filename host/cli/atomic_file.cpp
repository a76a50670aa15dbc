/*
 * Output goes to a temporary file beside the target and takes the target's name only in commit(),
 * so until then the target keeps its old content. takeDescriptor() hands the open file over for
 * writing. The destructor removes the temporary file unless commit() succeeded.
 */
#include "atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli_error.h"

namespace pxcli {
namespace {
constexpr const char* kTemporarySuffix = ".pxhost-XXXXXX";
// A new file's permissions before the umask, as any program's output file gets them
// (the temporary file is made readable by its owner only).
constexpr mode_t kNewFileMode = 0666;
}  // namespace

AtomicFile::AtomicFile(std::string path) : m_path(std::move(path)) {
    std::vector<char> name(m_path.begin(), m_path.end());
    name.insert(name.end(), kTemporarySuffix, kTemporarySuffix + std::strlen(kTemporarySuffix));
    name.push_back('\0');
    m_descriptor = mkstemp(name.data());
    if (m_descriptor < 0) {
        throw CliError("cannot write " + m_path + ": " + std::strerror(errno));
    }
    m_temporary = name.data();
}

AtomicFile::~AtomicFile() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
    }
    if (!m_committed) {
        std::remove(m_temporary.c_str());
    }
}

int AtomicFile::takeDescriptor() {
    const int descriptor = m_descriptor;
    // The caller now owns the descriptor and must close it; -1 keeps commit() and the destructor
    // from closing it again.
    m_descriptor = -1;
    return descriptor;
}

void AtomicFile::commit() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
        m_descriptor = -1;
    }
    // umask() can only be read by setting it, hence the second call to put it back. A mask of 022
    // gives the file 0644.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(m_temporary.c_str(), kNewFileMode & ~mask);
    if (std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        throw CliError("cannot write " + m_path + ": " + std::strerror(errno));
    }
    m_committed = true;
}

}  // namespace pxcli
