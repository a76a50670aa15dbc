// A patch played live for a panel page: once its script (if any) has run, the GUI sides
// are started if the script did not, the page's address is printed, and the patch plays
// at the pace of the wall clock (the host clock follows real time, idle calls at the
// host's rate) until Ctrl-C, the page's Stop or the time limit. What pages send is
// carried out as a script's set; the values they show follow, coalesced.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "panel/audio_meter.h"
#include "panel/panel_server.h"
#include "player/patch_player.h"

namespace pxcli {

class PanelRun {
public:
    // Listens at once, so a port in use is an error before anything plays; throws CliError.
    // `open`: show the page in the user's browser too.
    PanelRun(const Patch& patch, uint16_t port, bool open, std::optional<int64_t> limit_ms,
             std::ostream& out);

    // Makes `play` end in the live run.
    void attach(PatchPlay& play);
    // Shows the levels `meter` takes of the audio played, along with the values; on the
    // main thread, before the run.
    void meter(AudioMeter& meter) { m_meter = &meter; }

private:
    void live(PatchScript& script, PanelGraph& panel, const AudioGraph& graph);
    // Carries out what pages sent; answers whether one asked to stop.
    bool takeMessages(PatchScript& script);

    const Patch& m_patch;
    PanelServer m_server;
    bool m_open;
    std::optional<int64_t> m_limit_ms;
    std::ostream& m_out;
    AudioMeter* m_meter = nullptr;
};

}  // namespace pxcli
