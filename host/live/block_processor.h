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
    // One name per channel, for the ports.
    virtual std::vector<std::string> inputNames() const = 0;
    virtual std::vector<std::string> outputNames() const = 0;
    // [not audio] The server's rate and period; the processor may allocate here.
    virtual void prepare(float sample_rate, int32_t period) = 0;
    // [audio] `frames` samples of every channel; allocates, locks and waits for nothing.
    virtual void process(const float* const* inputs, float* const* outputs, int32_t frames) = 0;
    // [not audio] The end of the run: modules closed.
    virtual void finish() = 0;
    // The watched calls made inside each module's routines while processing, by module name.
    virtual std::vector<std::pair<std::string, const pxrt::Tally*>> moduleTallies() const = 0;
};

}  // namespace pxlive
