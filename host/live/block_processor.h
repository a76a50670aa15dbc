// What the live client plays: anything that turns a period of input channels into a period
// of output channels. The audio callback calls only process(); prepare() comes before the
// client runs and again when the server changes its period or rate. What the processor
// takes from other threads it takes itself, inside process().
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "realtime_watch.h"

namespace pxlive {

class BlockProcessor {
public:
    virtual ~BlockProcessor() = default;
    // [ui] One name per channel, for the ports.
    virtual std::vector<std::string> inputNames() const = 0;
    virtual std::vector<std::string> outputNames() const = 0;
    // [before open] The server's rate and period; the processor may allocate here. On the
    // user-interface thread first, then on whichever thread libjack tells a change on.
    virtual void prepare(float sample_rate, int32_t period) = 0;
    // [audio] `frames` samples of every channel; allocates, locks and waits for nothing.
    virtual void process(const float* const* inputs, float* const* outputs, int32_t frames) = 0;
    // [ui] The end of the run, the client stopped: modules closed.
    virtual void finish() = 0;
    // [ui] The watched calls made inside each module's routines while processing, by module
    // name (the tallies are written on the audio thread, read once the client stopped).
    virtual std::vector<std::pair<std::string, const pxrt::Tally*>> moduleTallies() const = 0;
};

}  // namespace pxlive
