// run's script played live by the engine's script player, at the wall clock's pace: each
// step is carried out once its time has come, counted from the start of playback, and
// printed on the timeline at the time it happened. Values for the audio side reach it at
// the next period; the GUI steps (init, host-state, preset, set of a GUI pin, idle, show)
// act on the GUI sides, which run on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio_value.h"
#include "engine/host_exchange.h"
#include "engine/panel_graph.h"
#include "liveplay/live_driver.h"
#include "player/patch_script.h"

namespace pxcli {

class LiveScript {
public:
    // [ui] Reads and checks the script at `path` as the offline run does: pins are
    // MODULE.PIN (`name_modules`) or the one module's; throws CliError naming the line.
    LiveScript(const std::string& path, const Patch& patch, bool name_modules);

    // [ui] Once the server gave its rate and period: the timeline's opening lines.
    void start(std::ostream& out, float sample_rate, int32_t period, PanelGraph& panel,
               AudioValue audio_value, HostExchange& exchange);
    bool started() const { return m_player != nullptr; }
    bool finished() const { return m_next == m_steps.size(); }
    // [ui] Carries out every step whose time has come by `now_ms`; throws CliError.
    void poll(int64_t now_ms);
    // [ui] The end of the run on the timeline.
    void end() { m_player->end(); }

private:
    const Patch& m_patch;
    bool m_name_modules;
    std::vector<ScriptStep> m_steps;
    size_t m_next = 0;
    std::optional<int32_t> m_idle_left;  // of the idle step under way, in ms
    PatchPlay m_play;
    LiveDriver m_driver;
    std::unique_ptr<PatchScript> m_player;
};

}  // namespace pxcli
