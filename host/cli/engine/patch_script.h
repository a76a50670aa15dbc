// pxhost run's script for a whole patch: pins are written MODULE.PIN, init and
// host-state reach every GUI side, time is the host's millisecond clock, which the
// audio engine follows; the timeline is run's, each line naming its module.
#pragma once

#include <ostream>
#include <vector>

#include "engine/audio_driver.h"
#include "engine/panel_graph.h"
#include "engine/run_script.h"
#include "engine/run_timeline.h"

namespace pxcli {

// Every pin and value the script names, checked before anything runs; throws CliError.
void checkPatchScript(const std::vector<ScriptStep>& steps, const Patch& patch);

class PatchScript {
public:
    PatchScript(std::ostream& out, const Patch& patch, float sample_rate, int32_t block_size,
                PanelGraph& panel, AudioGraph& graph, AudioDriver& driver, HostExchange& exchange,
                int32_t clock_start = 0);

    void execute(const ScriptStep& step);
    // Prints what happened since the last step.
    void flush();
    void end();

private:
    void set(const ScriptStep& step);
    void preset(const ScriptStep& step);
    void advanceTo(int64_t ms);
    void idle(const ScriptStep& step);
    void show();
    void script(const std::string& text);
    void requireGui(const ScriptStep& step) const;

    const Patch& m_patch;
    float m_rate;
    PanelGraph& m_panel;
    AudioGraph& m_graph;
    AudioDriver& m_driver;
    HostExchange& m_exchange;
    std::vector<Timeline> m_timelines;  // one per module
    int32_t m_clock_start;              // the host clock at the script's start
    int64_t m_elapsed_ms = 0;           // the script's time
};

}  // namespace pxcli
