// An output file that appears whole or not at all: written under a temporary name in the
// same folder and renamed over the final name once complete. An interruption (SIGINT,
// SIGTERM, SIGHUP) removes the temporary file before the program ends.
#pragma once

#include <string>

namespace pxcli {

// Removes every temporary file not yet committed, for a program that ends at once; safe in
// a signal handler.
void removeTemporaryFiles();

class AtomicFile {
public:
    // Creates the temporary file; throws CliError when the folder cannot take it.
    explicit AtomicFile(std::string path);
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& temporaryPath() const { return m_temporary; }
    // An open descriptor of the temporary file; whoever takes it closes it.
    int takeDescriptor();
    // Renames the temporary file to the final name; throws CliError on failure.
    void commit();
    // Writes `text` whole into the temporary file, closes and commits it; throws CliError
    // naming the file and the system's reason (a full disk, say).
    void writeAndCommit(const std::string& text);

private:
    void forget();  // the interruption handler no longer removes the temporary file

    std::string m_path;
    std::string m_temporary;
    int m_descriptor = -1;
    bool m_committed = false;
    void* m_live = nullptr;  // this file's entry among those an interruption removes
};

}  // namespace pxcli
