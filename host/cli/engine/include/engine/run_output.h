// What a run over sound files ends with, the same for render and patch: an input file
// shorter than its header said, non-finite output samples and integer ones clipped at
// full scale are warnings on standard error (errors when strict), then the output file is
// completed.
#pragma once

#include <string>
#include <vector>

#include "engine/patch_stream.h"
#include "io/sound_file.h"

namespace pxcli {

struct RunFiles {
    std::string command;  // "pxhost render", naming the warnings
    std::string verb;     // "rendered", "played": what was done with the frames found
    const SoundReader* reader = nullptr;
    std::string in_path;
    SoundWriter* writer = nullptr;
    const SoundFormat* format = nullptr;  // the writer's
    // The output channels' names, when they have any ("Left"); else they go by number.
    std::vector<std::string> output_names;
    bool strict = false;
};

// [ui] Throws CliError for the first fault when `files.strict`.
void finishRunFiles(const RunFiles& files, const StreamTotals& totals);

}  // namespace pxcli
