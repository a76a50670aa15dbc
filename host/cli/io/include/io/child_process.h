// Running a piece of work in a child process with a time limit, so that whatever a
// plug-in does there (crash, hang, exit) becomes a report instead of the end of pxhost.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pxcli {

// The child's end of the pipe: each item sent reaches the parent as it was sent, even
// when the child dies right after.
class ChildChannel {
public:
    explicit ChildChannel(int descriptor) : m_descriptor(descriptor) {}
    void send(const std::string& item);

private:
    int m_descriptor;
};

// Whether this process is a child of runInChild.
bool inChildProcess();
// In a child of runInChild: ends it at once; the parent reports it as crashed, with
// `reason` as the reason.
[[noreturn]] void endChild(const std::string& reason);

// Installs the handler of a crash inside a plug-in (module_crash.h): pxhost prints "pxhost:
// the module crashed in MOD_OPEN: segmentation fault", removes its temporary files and ends
// with status 1; a child of runInChild gives the same words to its parent as its reason.
void reportPluginCrashes();

struct ChildReport {
    enum class Ending { kFinished, kCrashed, kTimedOut, kInterrupted };
    Ending ending = Ending::kFinished;
    std::vector<std::string> items;  // what the child sent, in order, also when it did not finish
    std::string reason;              // why it did not finish, e.g. "died of Segmentation fault", or
                                     // the reason it gave to endChild
};

// Runs `work` in a child process and answers what it sent. A child still running after
// `timeout_seconds` is killed; one that ends before `work` returns has crashed; one running
// when pxhost is interrupted (io/interruption.h) is killed, and the report says so. The
// child starts with the signal mask and dispositions pxhost started with, in pxhost's
// process group, and is killed when pxhost ends. Output
// streams are flushed first, so nothing buffered is written twice.
ChildReport runInChild(const std::function<void(ChildChannel&)>& work, int timeout_seconds);

}  // namespace pxcli
