/*
 * Plays a reader's frames, or silence, through an AudioGraph and gathers the graph's output for a
 * writer. advanceTo() fills the input channels, runs the graph for at most one block and lets
 * writeOut() interleave the result into m_out, which flushOut() passes on in large pieces. The
 * graph's position is the clock for both directions, and m_file_end marks where input stops.
 * finish() has to come last, as it plays what remains and flushes the frames still buffered.
 */
#include "engine/patch_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/frames.h"

namespace pxcli {
namespace {

// Frames read and written at a time: whole blocks of about this many frames.
constexpr size_t kStretchFrames = 1 << 16;

}  // namespace

// Reader and writer may each be null. `length` bounds the run only when there is no reader;
// otherwise the input's end does.
PatchStream::PatchStream(AudioGraph& graph, FrameSource* reader, FrameSink* writer,
                         std::optional<uint64_t> length, std::function<void(uint64_t)> progress)
    : m_graph(graph),
      m_reader(reader),
      m_writer(writer),
      m_length(length),
      m_progress(std::move(progress)),
      m_in_channels(reader != nullptr ? static_cast<size_t>(reader->channels()) : 0),
      m_out_channels(static_cast<size_t>(graph.patch().output_channels)) {
    const auto block = static_cast<size_t>(graph.blockSize());
    // Whole blocks, at least one: a block of 480 gives 136 * 480 = 65280 frames, a block of 100000
    // gives 100000.
    m_stretch = block * std::max<size_t>(1, kStretchFrames / block);
    m_in.resize(m_stretch * m_in_channels);
    m_out.resize(m_stretch * m_out_channels);
    if (reader == nullptr) {
        // Input that ends at frame 0 keeps inputAvailable() from touching the null reader.
        m_file_end = 0;
    }
}

size_t PatchStream::inputAvailable() {
    const uint64_t at = position();
    if (m_file_end && at >= *m_file_end) {
        return 0;
    }
    if (at >= m_in_start + m_in_frames) {
        m_in_start = at;
        m_in_frames = m_reader->read(m_in.data(), m_stretch);
        if (m_progress) {
            m_progress(static_cast<uint64_t>(m_reader->framesRead()));
        }
        // A short read is not the end; only a read of no frames is, so the end becomes known when
        // the frame after the last is asked for.
        if (m_in_frames == 0) {
            m_file_end = at;
            return 0;
        }
    }
    return static_cast<size_t>(m_in_start + m_in_frames - at);
}

void PatchStream::advanceTo(uint64_t sample, bool to_file_end) {
    m_graph.roles().check(pxhost::ThreadRole::kAudio, "PatchStream::advanceTo");
    const auto block = static_cast<uint64_t>(m_graph.blockSize());
    const auto channels = static_cast<int32_t>(m_graph.patch().input_channels);
    while (position() < sample) {
        const uint64_t at = position();
        // A stretch may start inside a block (a script's step): the modules process from
        // that offset of their buffers, so the files' samples go there too.
        const auto offset = static_cast<size_t>(at % block);
        // Stays within one block: with blocks of 512, position 700 and target 2000, offset is 188
        // and count 324.
        uint64_t count = std::min(block - offset, sample - at);
        const size_t available = m_file_end && at >= *m_file_end ? 0 : inputAvailable();
        if (available == 0 && m_reader != nullptr) {
            m_graph.stopFileInputs();
            if (to_file_end) {
                return;
            }
        }
        if (available > 0) {
            count = std::min<uint64_t>(count, available);
            const float* frames = m_in.data() + (at - m_in_start) * m_in_channels;
            for (int32_t c = 0; c < channels; ++c) {
                copyChannelOut(frames, m_in_channels, static_cast<size_t>(c),
                               m_graph.inputChannel(c) + offset, static_cast<size_t>(count));
            }
        } else {
            for (int32_t c = 0; c < channels; ++c) {
                // Past the input's end the channels would otherwise still hold old samples.
                std::fill_n(m_graph.inputChannel(c) + offset, count, 0.0f);
            }
        }
        m_graph.run(static_cast<int32_t>(count));
        writeOut(offset, static_cast<int32_t>(count));
    }
}

void PatchStream::writeOut(size_t offset, int32_t count) {
    if (m_writer == nullptr) {
        return;
    }
    // The graph has already run, so its position is at the end of this stretch.
    const uint64_t start = position() - static_cast<uint64_t>(count);
    uint64_t limit = std::numeric_limits<uint64_t>::max();
    if (m_reader != nullptr && m_file_end) {
        limit = *m_file_end;
    } else if (m_reader == nullptr && m_length) {
        limit = *m_length;
    }
    if (start >= limit) {
        return;
    }
    // Drops what lies past the limit: with an end at 1000, a stretch of 256 from 900 yields 100
    // frames.
    const auto frames =
        static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), limit - start));
    for (size_t c = 0; c < m_out_channels; ++c) {
        copyChannelIn(m_graph.outputChannel(static_cast<int32_t>(c)) + offset,
                      m_out.data() + m_out_frames * m_out_channels, m_out_channels, c, frames);
    }
    // The tap gets each stretch at once, ahead of the buffered writer, and only frames the writer
    // will get too.
    if (m_tap != nullptr) {
        m_tap->write(m_out.data() + m_out_frames * m_out_channels, frames);
    }
    m_out_frames += frames;
    // Flushing early keeps room for a whole block, the most one call can add.
    if (m_out_frames + static_cast<size_t>(m_graph.blockSize()) > m_stretch) {
        flushOut();
    }
}

void PatchStream::noteNonFinite(size_t samples) {
    for (size_t i = 0; i < samples; ++i) {
        if (std::isfinite(m_out[i])) {
            continue;
        }
        if (m_totals.non_finite++ == 0) {
            // `written` still excludes this buffer: with 1000 written and two channels, sample 5
            // is frame 1002, output 1.
            m_totals.first_non_finite = RenderReport::NonFinite{
                m_totals.written + i / m_out_channels, i % m_out_channels, m_out[i]};
        }
    }
}

void PatchStream::flushOut() {
    const size_t samples = m_out_frames * m_out_channels;
    if (anyNonFinite(m_out.data(), samples)) {
        noteNonFinite(samples);
    }
    m_writer->write(m_out.data(), m_out_frames);
    m_totals.written += m_out_frames;
    m_out_frames = 0;
}

void PatchStream::finish() {
    m_graph.roles().check(pxhost::ThreadRole::kAudio, "PatchStream::finish");
    if (m_reader != nullptr) {
        // The target is out of reach on purpose; the input's end stops the loop.
        advanceTo(std::numeric_limits<uint64_t>::max(), true);
        m_graph.stopFileInputs();
    } else if (m_length && position() < *m_length) {
        advanceTo(*m_length);
    }
    if (m_writer != nullptr) {
        flushOut();
    }
}

void PatchStream::endHere() {
    m_graph.roles().check(pxhost::ThreadRole::kLockstep, "PatchStream::endHere");
    const uint64_t here = position();
    if (m_reader != nullptr) {
        // An earlier end stands: a file that ended at 500 keeps 500 when this is called at 800.
        // finish() then has nothing left to play.
        m_file_end = std::min(m_file_end.value_or(here), here);
    } else {
        m_length = here;
    }
}

}  // namespace pxcli
