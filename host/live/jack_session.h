// A run of a block processor as a JACK client: one port per channel, the server's period
// and rate, IN (if any) decoded ahead by a reader thread into a lock-free ring buffer, and
// a report at the end. The audio callback only copies, processes and measures.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "block_processor.h"
#include "callback_timing.h"
#include "frame_source.h"
#include "realtime_watch.h"

namespace pxlive {

// Decoded frames, interleaved, read ahead of the callback (io/sound_file in pxhost).
using FrameSource = pxhost::FrameSource;

struct SessionOptions {
    std::string client_name = "pxhost";
    bool connect = false;  // outputs to the system's playback ports (inputs to capture)
    std::optional<double> seconds;
    bool loop = false;
};

// The periods of one size a run played.
struct PeriodCount {
    uint32_t frames = 0;
    uint64_t periods = 0;
};

struct SessionReport {
    uint64_t frames = 0;
    std::vector<PeriodCount> periods;  // by size, in the order the sizes came
    uint64_t other_periods = 0;        // of sizes beyond those counted one by one
    uint32_t sample_rate = 0;
    uint64_t xruns = 0;
    uint64_t underruns = 0;  // periods the reader had not filled in time
    double median = 0.0, p99 = 0.0, worst = 0.0;
    pxrt::Tally host;             // the host's own calls in the callback, outside the modules
    bool server_stopped = false;  // the server went away before the run's end
    bool server_silent = false;   // it sent no period for the end of the run
};

// The text of the error when no server answers.
inline constexpr const char* kNoServer = "no JACK server: start one, for example `jackd -d dummy`";

// [ui] Runs until IN ends (never with --loop), --seconds pass (by the wall clock too, should
// periods stop coming), the server stops or `stop` becomes true (Ctrl-C); throws std::runtime_error
// with kNoServer when there is no server. `idle` runs on the calling thread every few
// milliseconds while the client plays (to read commands, say).
SessionReport runSession(BlockProcessor& processor, FrameSource* source,
                         const SessionOptions& options, const std::atomic<bool>& stop,
                         const std::function<void()>& idle);

}  // namespace pxlive
