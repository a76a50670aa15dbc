// The timeline a script prints: its own actions and every pin change a module makes,
// on either side, with the time it happened.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "gui_instance.h"
#include "plugins/pin_info.h"

namespace pxcli {

// [ui] A pin's value as show prints it: the GUI side's where it keeps the pin, else the audio
// side's (`audio_value`, its bits), or "audio stream".
std::string shownPinValue(const PinInfo& pin, const pxhost::GuiInstance* gui,
                          const std::function<int32_t()>& audio_value);

// One line of the timeline: the time in milliseconds as printed ("10.646"), the source
// ("gui") and what happened.
struct TimelineEntry {
    std::string ms;
    std::string source;
    std::string text;
};

class Timeline {
public:
    // [ui] With a module name (a patch's), pins are shown as "MODULE pin N \"NAME\"". With
    // `kept`, the lines are kept there instead of printed to `out`.
    Timeline(std::ostream& out, const std::vector<PinInfo>& pins, float sample_rate,
             std::string module = {}, std::vector<TimelineEntry>* kept = nullptr);

    // [ui] A line of the timeline at `ms` on the host clock, from `source`.
    void line(int32_t ms, const std::string& source, const std::string& text);
    // [ui] The GUI side's pin writes and idle switches in `log`, which holds those not printed
    // yet (the caller empties it after).
    void guiCalls(const std::vector<pxhost::GuiCall>& log);
    // [ui] An audio-side state report, MIDI message, or sleep request of an awake module.
    void audioCall(const pxhost::HostCall& call);

private:
    // [ui]
    void print(const std::string& time, const std::string& source, const std::string& text);
    // [ui]
    std::string pinText(int32_t index) const;
    // [ui]
    int32_t guiDataType(int32_t index) const;
    // [ui]
    const PinInfo* audioPin(int32_t audio_pin) const;

    std::ostream& m_out;
    const std::vector<PinInfo>& m_pins;
    float m_sample_rate;
    std::string m_module;
    std::vector<TimelineEntry>* m_kept;
    bool m_idle_on = false;
};

}  // namespace pxcli
