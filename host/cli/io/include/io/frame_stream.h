// Where a player's interleaved frames come from and go to: a sound file, or signals held
// in memory (pxhost plot's sweep). The source is the host's one interface, which the live
// client reads too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame_source.h"

namespace pxcli {

using FrameSource = pxhost::FrameSource;

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void write(const float* interleaved, size_t frames) = 0;
};

}  // namespace pxcli
