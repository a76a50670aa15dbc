// What pxhost patch reports after a run: as render does for one module, for each module
// of the patch under its patch name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/audio_graph.h"
#include "engine/panel_graph.h"
#include "engine/patch_stream.h"

namespace pxcli {

struct PatchOutcome {
    std::string in_path;
    std::string out_path;
    uint64_t played = 0;
    float sample_rate = 0.0f;
    int32_t block_size = 0;
    StreamTotals totals;
    bool truncated = false;
};

// [ui] One module's part of a report: with `states`, its output states and sleeps, then the
// host's findings. A patch's module (`module`) heads its part and names its findings;
// render's one module (null) does neither.
void printModuleReport(std::ostream& out, const RenderReport& report,
                       const std::vector<PinInfo>& out_pins, const PatchModule* module,
                       bool states);
// [ui] What the host noticed of the GUI sides.
void printPanelFindings(std::ostream& out, const PanelGraph& panel);

// [ui] With `states`, the output states and sleeps of every module; the host's findings always.
void printPatchReport(std::ostream& out, const Patch& patch, const AudioGraph& graph,
                      const PanelGraph& panel, const PatchOutcome& outcome, bool states);

}  // namespace pxcli
