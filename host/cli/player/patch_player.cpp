/*
 * Sets up one run of a patch and plays it to the end. All audio goes through the driver made in
 * play: without a script it just finishes, with one a PatchScript carries out the steps and then
 * hands over to the live part, if there is one.
 */
#include "player/patch_player.h"

#include "engine/audio_driver.h"
#include "player/patch_script.h"

namespace pxcli {
namespace {

AudioGraphSetup withNotes(AudioGraphSetup setup, bool scripted) {
    setup.notes = scripted;
    return setup;
}

// Only a script's run notes callbacks for the timeline.
ExchangeRoom roomFor(const PatchPlay& play) {
    ExchangeRoom room;
    if (!play.script) {
        room.notes = 1;
    }
    return room;
}

}  // namespace

// The later initialisers read m_play, since play has been moved from by then.
PatchPlayer::PatchPlayer(const Patch& patch, PatchPlay play, FrameSource* reader, FrameSink* writer)
    : m_patch(patch),
      m_play(std::move(play)),
      m_exchange(roomFor(m_play)),
      m_graph(patch, withNotes(m_play.setup, m_play.script.has_value()), m_exchange),
      m_panel(patch, m_exchange),
      m_stream(m_graph, reader, writer, m_play.length, m_play.progress) {
    m_stream.tap(m_play.tap);
}

void PatchPlayer::play(std::ostream& timeline) {
    m_exchange.roles().check(pxhost::ThreadRole::kUi, "PatchPlayer::play");
    const auto driver = AudioDriver::make(m_stream, m_graph, m_play.threads);
    if (!m_play.script) {
        driver->finish();
        m_panel.close();
        return;
    }
    PatchScript script(
        timeline, m_patch, m_play, m_panel,
        [this](int32_t module, int32_t pin) { return m_graph.memberValue(module, pin); }, *driver,
        m_exchange);
    script.flush();
    for (const ScriptStep& step : *m_play.script) {
        script.execute(step);
    }
    if (m_play.live) {
        m_play.live(script, m_panel, m_graph);
        // What the wall clock did not reach was not played: the files end there.
        m_stream.endHere();
    }
    // finish comes before flush so that the last audio events are printed. Anything logged while
    // the panels close is picked up by the flush inside end, below the "end" line.
    driver->finish();
    script.flush();
    m_panel.close();
    script.end();
}

}  // namespace pxcli
