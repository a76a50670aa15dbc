// The script played over a patch: pins are written MODULE.PIN, init and host-state reach
// every GUI side, time is the host's millisecond clock, which the audio engine follows;
// each line of the timeline names its module. pxhost run plays one module this way, its
// pins written and shown without the module's name.
#pragma once

#include <ostream>
#include <vector>

#include "engine/audio_driver.h"
#include "engine/audio_value.h"
#include "engine/panel_graph.h"
#include "player/patch_player.h"
#include "player/run_script.h"
#include "player/run_timeline.h"
#include "player/script_stepper.h"

namespace pxcli {

// [ui] Every pin and value the script names, checked and resolved into its step before
// anything runs; throws CliError naming the line. Without `name_modules` the patch is
// one module and its pins are written alone.
void resolvePatchScript(std::vector<ScriptStep>& steps, const Patch& patch, bool name_modules);

// [ui] MODULE.PIN and a value for a live run: an audio-side input no wire feeds, as the audio
// graph takes it; throws CliError.
PinValue resolveLiveSetting(const Patch& patch, const std::string& pin_text,
                            const std::string& value);
// [ui] The same for a pin (name or index) of the module at `module`.
PinValue resolveLiveSetting(const Patch& patch, int32_t module, const std::string& pin_text,
                            const std::string& value);

class PatchScript : public ScriptStepper {
public:
    // [ui] `audio_value` reads the audio side's value pins for show.
    PatchScript(std::ostream& out, const Patch& patch, const PatchPlay& play, PanelGraph& panel,
                AudioValue audio_value, AudioDriver& driver, HostExchange& exchange);

    // [ui]
    void flush() override;
    // [ui]
    void end();

private:
    // [ui]
    void script(const std::string& text) override;
    // [ui]
    void playTo(int64_t ms) override;
    // [ui]
    void idleGuis() override;
    // [ui]
    void init(const ScriptStep& step) override;
    // [ui]
    void hostState(const ScriptStep& step) override;
    // [ui]
    void preset(const ScriptStep& step) override;
    // [ui]
    void set(const ScriptStep& step) override;
    // [ui]
    void show() override;
    // [ui]
    void requireGui(const ScriptStep& step) const;
    // [ui]
    void printAudioNotes();
    // [ui]
    void printGuiCalls();
    // [ui]
    std::string pinName(const PatchEnd& end) const;
    // [ui]
    std::string noGuiSide(int32_t module) const;

    const Patch& m_patch;
    float m_rate;
    bool m_name_modules;
    PanelGraph& m_panel;
    AudioValue m_audio_value;
    AudioDriver& m_driver;
    HostExchange& m_exchange;
    uint64_t m_lost_told = 0;           // of the exchange's overflows, already on the timeline
    std::vector<Timeline> m_timelines;  // one per module
};

}  // namespace pxcli
