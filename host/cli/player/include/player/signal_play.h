// A patch played over signals held in memory instead of files (pxhost plot's sweep):
// the same engine, stream and stretches as a file's.
#pragma once

#include <vector>

#include "engine/audio_graph.h"
#include "patch/patch_wiring.h"

namespace pxcli {

// [ui] `inputs`: one vector per input channel of the patch, all of the same length; returns
// one vector per output channel, as long. Throws CliError.
std::vector<std::vector<float>> playSignals(const Patch& patch, const AudioGraphSetup& setup,
                                            const std::vector<std::vector<float>>& inputs);

}  // namespace pxcli
