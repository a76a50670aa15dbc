// Where the patch's audio engine runs: on the calling thread, one call after the other,
// or on an audio thread of its own while the caller serves the user interface, as the
// host runs it. Both give the same output and the same timeline: the user-interface
// side lets the engine play to a sample clock and waits for it there before it acts, so
// whatever it sends takes effect at the sample clock its time gives.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/patch_stream.h"

namespace pxcli {

class AudioDriver {
public:
    virtual ~AudioDriver() = default;
    // [ui] Lets the audio engine play up to `sample` and waits until it has; its data may
    // be read then. Rethrows the engine's error, if any.
    virtual void advanceTo(uint64_t sample) = 0;
    // [ui] Delivers what the user-interface side sent, now, where the engine stands.
    virtual void deliverNow() = 0;
    // [ui] Plays to the end, completes the output and closes the audio sides; rethrows the
    // engine's error, if any. Without it (an error on the caller's side) the engine
    // stops where it is, without playing the rest.
    virtual void finish() = 0;

    // [ui] With `threads`, the audio side plays on a thread of its own, bound as the
    // graph's audio thread, which waits in lockstep while the caller reads.
    static std::unique_ptr<AudioDriver> make(PatchStream& stream, AudioGraph& graph, bool threads);
};

}  // namespace pxcli
