// Where a player's interleaved frames come from and go to: a sound file, or signals held
// in memory (pxhost plot's sweep).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxcli {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual int32_t channels() const = 0;
    // Reads up to `frames` interleaved frames; fewer only at the end.
    virtual size_t read(float* interleaved, size_t frames) = 0;
    virtual int64_t framesRead() const = 0;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void write(const float* interleaved, size_t frames) = 0;
};

}  // namespace pxcli
