// Where a player's interleaved frames come from: a sound file, signals held in memory, a
// resampler in front of either. The offline players read it block by block; the live
// client's reader thread reads it ahead of the audio callback.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxhost {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // [any]
    virtual int32_t channels() const = 0;
    // [any] Reads up to `frames` interleaved frames; fewer only at the end. Once a live
    // client's reader thread runs, on that thread alone.
    virtual size_t read(float* interleaved, size_t frames) = 0;
    // [any] Once a reader thread runs, after it has ended.
    virtual int64_t framesRead() const = 0;
    // [any] Back to the first frame (a live run's --loop), on the reader thread alone once
    // it runs; false where the source cannot go back.
    virtual bool rewind() { return false; }
};

}  // namespace pxhost
