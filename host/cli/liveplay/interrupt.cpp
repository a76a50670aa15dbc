/*
 * Turns SIGINT and SIGTERM into one process-wide flag for the caller to read; nothing here clears
 * it.
 */
#include "liveplay/interrupt.h"

#include <csignal>

namespace pxcli {
namespace {

std::atomic<bool> interrupted{false};

void onInterrupt(int) { interrupted = true; }

}  // namespace

const std::atomic<bool>& stopOnInterrupt() {
    std::signal(SIGINT, &onInterrupt);
    std::signal(SIGTERM, &onInterrupt);
    return interrupted;
}

}  // namespace pxcli
