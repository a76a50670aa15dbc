// run's script played live: `at MS` and `set PIN VALUE` only, the times on the wall
// clock from the start of playback; each value reaches the callback at the next period.
// The GUI steps (init, preset, idle, show, host-state) have no GUI side to act on.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/host_exchange.h"
#include "engine/patch_wiring.h"

namespace pxcli {

class LiveScript {
public:
    // [ui] Reads and checks the script at `path`; `module` set: pins are that module's (play),
    // otherwise MODULE.PIN (patch). Throws CliError naming the line.
    LiveScript(const std::string& path, const Patch& patch, std::optional<int32_t> module);

    // [ui] Sends every value whose time has come; the first call starts the clock.
    void poll(HostExchange& exchange);

private:
    struct Timed {
        int64_t ms = 0;
        PinValue value;
    };
    std::vector<Timed> m_timed;
    size_t m_next = 0;
    std::optional<std::chrono::steady_clock::time_point> m_start;
};

}  // namespace pxcli
