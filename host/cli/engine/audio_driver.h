// Where the patch's audio engine runs: on the calling thread, one call after the other
// (the run repeats exactly), or on an audio thread of its own while the caller serves
// the user interface, as the host runs it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/patch_stream.h"

namespace pxcli {

class AudioDriver {
public:
    virtual ~AudioDriver() = default;
    // Lets the audio engine play up to `sample`; the threaded driver does not wait.
    virtual void advanceTo(uint64_t sample) = 0;
    // Delivers what the other side sent now, where the engine is (the inline driver);
    // the threaded engine takes it at its next stretch.
    virtual void deliverNow() = 0;
    // Waits until the engine has played what it was let play; its data may be read then.
    virtual void sync() = 0;
    // Plays to the end and completes the output; rethrows the engine's error, if any.
    virtual void finish() = 0;

    static std::unique_ptr<AudioDriver> make(PatchStream& stream, AudioGraph& graph, bool threads);
};

}  // namespace pxcli
