// --open: the page shown in the user's browser, by xdg-open, without waiting for it.
#pragma once

#include <sys/types.h>

#include <string>

namespace pxcli {

class BrowserOpener {
public:
    // Starts `xdg-open address`; a failure to start it is a warning, as the address is
    // printed anyway.
    explicit BrowserOpener(const std::string& address);
    // Collects xdg-open's exit, waiting for it if it has not ended yet.
    ~BrowserOpener();
    BrowserOpener(const BrowserOpener&) = delete;
    BrowserOpener& operator=(const BrowserOpener&) = delete;

private:
    pid_t m_pid = -1;
};

}  // namespace pxcli
