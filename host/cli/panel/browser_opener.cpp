/*
 * Starts a helper process when constructed and reaps it when destroyed, so the object's lifetime
 * spans the child's. Nothing throws on a failed start: the pid stays -1 and the destructor has
 * nothing to collect.
 */
#include "panel/browser_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <iostream>

extern char** environ;

namespace pxcli {

BrowserOpener::BrowserOpener(const std::string& address) {
    // xdg-open and the browser it starts chatter on their outputs; pxhost's stay its own.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp takes pointers to non-const characters, hence these local copies.
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const int error = posix_spawnp(&m_pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // The pid is unspecified after a failed spawn, so it is put back to the value the
        // destructor skips.
        m_pid = -1;
        std::cerr << "pxhost: warning: cannot start xdg-open (" << std::strerror(error)
                  << "); open the address yourself\n";
    }
}

BrowserOpener::~BrowserOpener() {
    if (m_pid > 0) {
        int status = 0;
        // Without this wait a finished child would remain a zombie while pxhost runs.
        waitpid(m_pid, &status, 0);
    }
}

}  // namespace pxcli
