// A patch the JACK server plays, shown on a panel page: the GUI sides and the server's
// traffic on the main thread, between the server's periods. What pages set reaches the
// GUI side at once and the audio side at its next period; the page shows the GUI pins,
// the audio side's value pins as its last period left them, and the levels the audio
// thread meters.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>

#include "engine/host_exchange.h"
#include "engine/panel_graph.h"
#include "panel/audio_meter.h"
#include "panel/browser_opener.h"
#include "panel/panel_server.h"
#include "panel/panel_view.h"
#include "panel/update_pacer.h"
#include "player/run_script.h"

namespace pxcli {

class LivePanel {
public:
    // A value for the audio side; false when it found no room.
    using AudioSet = std::function<bool(const PinValue&)>;

    // Where the panel reads and writes the audio side, and (if anywhere) its levels.
    struct AudioSide {
        AudioValue value;
        AudioSet set;
        AudioMeter* meter = nullptr;
    };

    // [ui] Listens at once, so a port in use is an error before anything plays;
    // throws CliError. `open`: show the page in the user's browser too.
    LivePanel(const Patch& patch, PanelGraph& panel, AudioSide audio, uint16_t port, bool open,
              std::ostream& out);

    // [ui] Often while the server plays, `now_ms` since the start. The first call
    // initialises the GUI sides (if no script did), serves the page and prints its
    // address; each carries
    // out what pages sent, idles the GUI sides at the host's rate and sends what
    // changed. Answers whether a page asked to stop.
    bool poll(int64_t now_ms);
    // [ui] The pages hear the run ended (the run closes the GUI sides after).
    void stop();

private:
    void start();
    bool takeMessages();
    void setPin(const ScriptStep& step);

    const Patch& m_patch;
    PanelGraph& m_panel;
    PanelServer m_server;
    bool m_open;
    std::ostream& m_out;
    AudioSide m_audio;
    std::optional<BrowserOpener> m_opener;
    UpdatePacer m_pacer;
    std::string m_shown;
    int64_t m_next_idle_ms = 0;
    bool m_running = false;
};

}  // namespace pxcli
