// The files around a patch's audio engine: the input file's channels fed into the
// patch and the output channels written, in stretches of whole blocks, so a file of
// any length takes the same memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/audio_graph.h"
#include "engine/audio_render.h"
#include "io/frame_stream.h"

namespace pxcli {

struct StreamTotals {
    uint64_t written = 0;  // frames written to the output file
    std::optional<RenderReport::NonFinite> first_non_finite;
    uint64_t non_finite = 0;
};

class PatchStream {
public:
    // [ui] Without a reader the input channels stay silent; the output is written up to the
    // input file's end, or up to `length` without one (all frames played when unset).
    // `progress`, when given, hears the frames of the input file read so far.
    PatchStream(AudioGraph& graph, FrameSource* reader, FrameSink* writer,
                std::optional<uint64_t> length, std::function<void(uint64_t)> progress = {});

    // [ui] `tap` hears the output frames of each block as they are made, before they reach the
    // writer (the panel's meters); on the main thread, before the playing starts.
    void tap(FrameSink* tap) { m_tap = tap; }

    // [audio] Plays up to `sample`: at the input file's end the inputs it fed are stopped (and,
    // with `to_file_end`, the playing ends there).
    void advanceTo(uint64_t sample, bool to_file_end = false);
    // [audio] Plays to the end of the input file, or to `length`, and completes the output.
    void finish();
    // [lockstep] Makes the run end where it stands: the input file is read no further and the
    // output ends here (a live run the wall clock or a signal stopped). Called on the engine's
    // thread, or on the caller's while the engine waits (AudioDriver::advanceTo returned).
    void endHere();
    // [lockstep]
    uint64_t position() const { return m_graph.position(); }
    // [lockstep]
    const StreamTotals& totals() const { return m_totals; }

private:
    // [audio] Frames of the input file available from the current position; 0 once it ended.
    size_t inputAvailable();
    // [audio] `count` frames of the output channels, from `offset` in their block buffers.
    void writeOut(size_t offset, int32_t count);
    // [audio] Counts the non-finite samples among the first `samples` of the output stretch.
    void noteNonFinite(size_t samples);
    // [audio]
    void flushOut();

    AudioGraph& m_graph;
    FrameSource* m_reader;
    FrameSink* m_writer;
    FrameSink* m_tap = nullptr;
    std::optional<uint64_t> m_length;
    std::function<void(uint64_t)> m_progress;
    size_t m_stretch;
    size_t m_in_channels;
    size_t m_out_channels;
    std::vector<float> m_in;
    uint64_t m_in_start = 0;  // file frame at m_in[0]
    size_t m_in_frames = 0;
    std::optional<uint64_t> m_file_end;
    std::vector<float> m_out;
    size_t m_out_frames = 0;
    StreamTotals m_totals;
};

}  // namespace pxcli
