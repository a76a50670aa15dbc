/*
 * Turns what a run logged into timeline rows of time, source and text. guiCalls takes batches of
 * GUI calls, audioCall takes one audio-side host call at a time, and both end in print, which
 * either keeps the row or writes it out. GUI rows carry whole milliseconds as logged, while audio
 * rows convert a sample clock with the sample rate. Pins are looked up by description index for
 * the GUI side and by audio pin number for the audio side.
 */
#include "player/run_timeline.h"

#include <bit>
#include <cstdio>

#include "player/run_script.h"
#include "px_codes.h"
#include "px_rules.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

constexpr int kTimeWidth = 10;
constexpr int kSourceWidth = 6;
// A sample clock seldom falls on a whole millisecond: its time is shown to the microsecond,
// so the column stays readable.
constexpr int kMillisDecimals = 3;

// Trailing zeros go first, then a bare point: 1.500 gives "1.5" and 100.000 gives "100". The point
// stops the erasing, so zeros of the whole part survive. A tiny negative time rounds to -0.000 and
// is shown as "0".
std::string millisText(double ms) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", kMillisDecimals, ms);
    std::string shown(text);
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') {
        shown.pop_back();
    }
    return shown == "-0" ? "0" : shown;
}

}  // namespace

// The GUI side's value is preferred when there is a GUI instance. audio_value is a callback, so
// the audio side is asked only when its answer is the one shown.
std::string shownPinValue(const PinInfo& pin, const pxhost::GuiInstance* gui,
                          const std::function<int32_t()>& audio_value) {
    if (pin.onGuiSide() && gui != nullptr) {
        return pin.datatype == DT_TEXT ? "\"" + escaped(gui->getText(pin.index)) + "\""
                                       : formatPinValue(pin.datatype, gui->getInt(pin.index));
    }
    if (!pin.guiOnly() && !pin.isAudio()) {
        return formatPinValue(pin.datatype, audio_value());
    }
    return "audio stream";
}

Timeline::Timeline(std::ostream& out, const std::vector<PinInfo>& pins, float sample_rate,
                   std::string module, std::vector<TimelineEntry>* kept)
    : m_out(out),
      m_pins(pins),
      m_sample_rate(sample_rate),
      m_module(std::move(module)),
      m_kept(kept) {}

void Timeline::print(const std::string& time, const std::string& source, const std::string& text) {
    // Kept rows hold the bare texts without padding, and nothing reaches m_out.
    if (m_kept != nullptr) {
        m_kept->push_back({time, source, text});
        return;
    }
    char head[64];
    // The widths are minimums: a longer time or source pushes the text to the right and is not cut
    // to its column.
    std::snprintf(head, sizeof head, "%*s ms  %-*s ", kTimeWidth, time.c_str(), kSourceWidth,
                  source.c_str());
    m_out << head << text << '\n';
}

void Timeline::line(int32_t ms, const std::string& source, const std::string& text) {
    print(std::to_string(ms), source, text);
}

// An index outside the pin list still gives a row, such as pin 7 "?", so a module's wrong number
// stays visible.
std::string Timeline::pinText(int32_t index) const {
    const bool known = index >= 0 && static_cast<size_t>(index) < m_pins.size();
    return (m_module.empty() ? std::string() : m_module + " ") + "pin " + std::to_string(index) +
           " \"" + (known ? m_pins[static_cast<size_t>(index)].name : std::string("?")) + "\"";
}

// An unknown pin counts as an int, so its raw value is printed as it came.
int32_t Timeline::guiDataType(int32_t index) const {
    const bool known = index >= 0 && static_cast<size_t>(index) < m_pins.size();
    return known ? m_pins[static_cast<size_t>(index)].datatype : DT_INT;
}

// Audio pin numbers skip GUI-only pins, so they cannot index m_pins directly and have to be
// searched for. The answer points into m_pins.
const PinInfo* Timeline::audioPin(int32_t audio_pin) const {
    for (const PinInfo& pin : m_pins) {
        if (pin.audio_pin == audio_pin) {
            return &pin;
        }
    }
    return nullptr;
}

void Timeline::guiCalls(const std::vector<pxhost::GuiCall>& log) {
    for (const pxhost::GuiCall& call : log) {
        switch (call.opcode) {
        case GUIHOST_SET_PIN_VALUE: {
            const int32_t datatype = guiDataType(call.index);
            // A float arrives in call.opt, other types in call.value. The cast gives the float the
            // same 32-bit form formatPinValue expects.
            const int32_t bits =
                datatype == DT_FLOAT ? std::bit_cast<int32_t>(call.opt) : call.value;
            line(call.clock, "gui", pinText(call.index) + " = " + formatPinValue(datatype, bits));
            break;
        }
        case GUIHOST_SET_PIN_TEXT:
            line(call.clock, "gui", pinText(call.index) + " = \"" + escaped(call.text) + "\"");
            break;
        case GUIHOST_SET_IDLE:
            // Only a change gives a row. m_idle_on lasts from one batch to the next, so repeated
            // requests for the same state stay silent.
            if ((call.index == kIdleOn) != m_idle_on) {
                m_idle_on = call.index == kIdleOn;
                line(call.clock, "gui", m_idle_on ? "idle on" : "idle off");
            }
            break;
        case GUIHOST_ADD_PLUG:
            // Here call.index holds a data type, not a pin number.
            line(call.clock, "gui", "adds a plug of type " + dataTypeName(call.index));
            break;
        default:
            break;
        }
    }
}

void Timeline::audioCall(const pxhost::HostCall& call) {
    // Samples to milliseconds: clock 441 at 44100 Hz is shown as 10.
    const auto at = [this](uint32_t clock) {
        return millisText(clock * kMillisPerSecond / m_sample_rate);
    };
    const std::string who = m_module.empty() ? std::string() : m_module + " ";
    if (call.code == HOST_SET_PIN_STATUS) {
        const PinInfo* pin = audioPin(call.index);
        // For a pin status, call.ptr carries the sample clock the status is stamped with. The row
        // shows that time, not the time of the call.
        const auto stamp = static_cast<uint32_t>(call.ptr);
        std::string text =
            pin != nullptr ? pinText(pin->index) : who + "audio pin " + std::to_string(call.index);
        // member_bits is read only for a bound pin, one whose description gave a member address.
        // An audio pin has a stream there, not a single value.
        if (pin != nullptr && pin->bound && !pin->isAudio()) {
            text += " = " + formatPinValue(pin->datatype, call.member_bits);
        }
        print(at(stamp), "audio",
              text + " (" + stateName(call.value) + ", sample " + std::to_string(stamp) + ")");
    } else if (call.code == HOST_SLEEP && call.falls_asleep) {
        // The row takes the clock of the call itself, unlike the status and MIDI rows, which take
        // their stamp from call.ptr.
        print(at(call.clock), "audio", who + "sleeps");
    } else if (call.code == HOST_MIDI_OUT) {
        print(at(static_cast<uint32_t>(call.ptr)), "audio",
              who + "MIDI " + std::to_string(call.value) + " from audio pin " +
                  std::to_string(call.index));
    }
}

}  // namespace pxcli
