// Ctrl-C (and SIGTERM) end a live run cleanly instead of killing it.
#pragma once

#include <atomic>

namespace pxcli {

// Installs the handlers; the flag becomes true when either signal comes.
const std::atomic<bool>& stopOnInterrupt();

}  // namespace pxcli
