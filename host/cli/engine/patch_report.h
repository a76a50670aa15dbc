// What pxhost patch reports after a run: as render does for one module, for each module
// of the patch under its patch name.
#pragma once

#include <ostream>
#include <string>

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

// [ui] With `states`, the output states and sleeps of every module; the host's findings always.
void printPatchReport(std::ostream& out, const Patch& patch, const AudioGraph& graph,
                      const PanelGraph& panel, const PatchOutcome& outcome, bool states);

}  // namespace pxcli
