// A patch played from start to end: its audio engine over the files, on one thread or
// two, its GUI sides, and the script that drives them with the timeline it prints. What
// pxhost patch runs, and what the engine's tests play.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "engine/audio_graph.h"
#include "engine/host_exchange.h"
#include "engine/panel_graph.h"
#include "engine/patch_stream.h"
#include "player/run_script.h"
#include "player/run_timeline.h"

namespace pxcli {

class PatchScript;

struct PatchPlay {
    AudioGraphSetup setup;  // `notes` is set when there is a script
    bool threads = false;
    // Played in order on the patch's timeline; none means the files alone.
    std::optional<std::vector<ScriptStep>> script;
    // The run's length without an input file (the script's when unset).
    std::optional<uint64_t> length;
    // The host clock when the run starts (0 for pxhost; tests start it near its wrap).
    int32_t clock_start = 0;
    // Whether the script and the timeline name each pin's module; pxhost run plays one
    // module, whose pins are written and shown alone.
    bool name_modules = true;
    // Where the timeline's lines are kept instead of printed (run --json), if anywhere.
    std::vector<TimelineEntry>* timeline_kept = nullptr;
    // Hears the frames of the input file read so far (a progress line).
    std::function<void(uint64_t)> progress;
    // Hears the output frames of each block as they are made (PatchStream::tap).
    FrameSink* tap = nullptr;
    // Runs after the script, before the audio side finishes: a run played live (a panel).
    std::function<void(PatchScript&, PanelGraph&, const AudioGraph&)> live;
};

class PatchPlayer {
public:
    // [ui] Opens the audio and GUI sides; throws CliError.
    PatchPlayer(const Patch& patch, PatchPlay play, FrameSource* reader, FrameSink* writer);

    // [ui] Plays the run, printing the script's timeline to `timeline`; throws CliError, and
    // whatever else goes wrong, promptly from either thread.
    void play(std::ostream& timeline);

    // [ui]
    const AudioGraph& graph() const { return m_graph; }
    // [ui]
    const PanelGraph& panel() const { return m_panel; }
    // [ui]
    const PatchStream& stream() const { return m_stream; }

private:
    const Patch& m_patch;
    PatchPlay m_play;
    HostExchange m_exchange;
    AudioGraph m_graph;
    PanelGraph m_panel;
    PatchStream m_stream;
};

}  // namespace pxcli
