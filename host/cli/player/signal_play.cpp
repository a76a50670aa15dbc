/*
 * Plays a patch over sample vectors in memory and returns the channels its sink collected.
 */
#include "player/signal_play.h"

#include <sstream>

#include "io/memory_frames.h"
#include "player/patch_player.h"

namespace pxcli {

std::vector<std::vector<float>> playSignals(const Patch& patch, const AudioGraphSetup& setup,
                                            const std::vector<std::vector<float>>& inputs) {
    MemorySource source(inputs);
    MemorySink sink(patch.output_channels);
    PatchPlay play;
    play.setup = setup;
    // The player is given the addresses of source and sink, so both are declared before it and
    // outlive it.
    PatchPlayer player(patch, std::move(play), &source, &sink);
    std::ostringstream no_timeline;  // a run without a script prints none
    player.play(no_timeline);
    return sink.channels();
}

}  // namespace pxcli
