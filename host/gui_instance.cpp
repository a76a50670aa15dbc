/*
 * Plays the host to one GUI object. Requests go out through the record's dispatch entry, and the
 * object's calls come back into answer(), which reads or writes the pin store. A write that
 * notifies, from either side, goes through notify() to request(), so the object may call answer()
 * again before the first write has returned. The two depth counters tell an outermost call from a
 * nested one, and the limits of a round are reset only at an outermost call.
 */
#include "gui_instance.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "audio_instance.h"
#include "host_clock.h"
#include "module_crash.h"
#include "pin_values.h"
#include "px_codes.h"
#include "px_rules.h"

namespace pxhost {

GuiInstance::GuiInstance(const PluginLibrary& plugin, int32_t module_index) : m_plugin(plugin) {
    {
        // The GUI pins are typed by the audio side's descriptions of the same module.
        AudioInstance audio(plugin, module_index);
        // An audio side that is not valid leaves the store empty, and pins then come only from
        // GUIHOST_ADD_PLUG. Names and texts are copied into strings, as this audio object is gone
        // at the end of the block.
        if (audio.valid()) {
            for (const PXPinProperties& d : audio.describe()) {
                GuiPin pin;
                pin.name = d.name != nullptr ? d.name : "";
                pin.datatype = d.datatype;
                pin.direction = d.direction;
                if (d.default_text != nullptr) {
                    pin.text = d.default_text;
                    pin.bits = readDefault(d).value_or(0);
                }
                m_pins.push_back(std::move(pin));
            }
        }
    }
    m_record = static_cast<PXGUI_struct_base*>(m_plugin.makeModule(
        module_index, kKindGui, reinterpret_cast<void*>(&GuiInstance::callback), this));
}

GuiInstance::~GuiInstance() {
    if (m_record != nullptr) {
        close();
    }
}

intptr_t GuiInstance::request(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    startRoundIfOutside();
    // Raised before the dispatch, so that calls the object makes from inside it belong to the
    // round already begun.
    ++m_request_depth;
    intptr_t result = 0;
    {
        const PluginCall inside("the module", guiRequestName(opcode));
        result = m_record->dispatch_entry(m_record, opcode, index, value, ptr, opt);
    }
    --m_request_depth;
    if (opcode == GUI_CLOSE) {
        m_record = nullptr;  // the record is gone with the object
    }
    return result;
}

void GuiInstance::initialise(bool flag) { request(GUI_INITIALISE, flag ? kInitialiseFlagTrue : 0); }

intptr_t GuiInstance::close() { return request(GUI_CLOSE); }

// Null for an index out of range, as the object may pass any number; the host's own setters use
// at(), which throws. The pointer holds until GUIHOST_ADD_PLUG grows the vector, so answer() does
// not touch it after notifying.
GuiPin* GuiInstance::find(int32_t n) {
    return n >= 0 && n < pinCount() ? &m_pins[static_cast<size_t>(n)] : nullptr;
}

// A setInt() from outside finds both depths at 0 and resets the counts. The request() it leads to
// finds m_notify_depth at 1 and leaves them alone, so everything the write sets off is counted
// together.
void GuiInstance::startRoundIfOutside() {
    if (m_request_depth == 0 && m_notify_depth == 0) {
        m_round_notifications = 0;
        m_round_too_deep = false;
        m_round_too_many = false;
    }
}

void GuiInstance::notify(int32_t n) {
    startRoundIfOutside();
    // Each bound is reported once a round, when it first holds a notification back.
    if (m_round_notifications >= kMaxNotificationsPerRound) {
        if (!m_round_too_many) {
            m_round_too_many = true;
            m_findings.push_back(std::to_string(kMaxNotificationsPerRound) +
                                 " pin-value notifications in one round and still more (pin " +
                                 std::to_string(n) +
                                 "): the plug-in keeps answering its own writes; stopped");
        }
        // The value is already stored; its notification is dropped, not sent later.
        return;
    }
    if (m_notify_depth >= kMaxNotifyDepth) {
        if (!m_round_too_deep) {
            m_round_too_deep = true;
            m_findings.push_back("notifications for pin " + std::to_string(n) + " nested " +
                                 std::to_string(kMaxNotifyDepth) + " deep; stopped");
        }
        return;
    }
    // Both counts rise before the request, since a write the object makes in reply comes back here
    // before request() returns.
    ++m_round_notifications;
    ++m_notify_depth;
    request(GUI_PIN_VALUE_CHANGE, n);
    --m_notify_depth;
}

void GuiInstance::presetInt(int32_t n, int32_t value) {
    m_pins.at(static_cast<size_t>(n)).bits = value;
}

// Keeps the float's bit pattern, so 1.0f is stored as 0x3F800000; the pin's datatype is not looked
// at.
void GuiInstance::presetFloat(int32_t n, float value) {
    presetInt(n, std::bit_cast<int32_t>(value));
}

void GuiInstance::presetText(int32_t n, const std::string& text) {
    GuiPin& pin = m_pins.at(static_cast<size_t>(n));
    if (pin.datatype == DT_TEXT) {
        pin.text = text;
    } else if (const auto bits = parseValue(pin.datatype, text)) {
        pin.bits = *bits;
    }
}

void GuiInstance::setInt(int32_t n, int32_t value) {
    presetInt(n, value);
    notify(n);
}

void GuiInstance::setFloat(int32_t n, float value) {
    presetFloat(n, value);
    notify(n);
}

void GuiInstance::setText(int32_t n, const std::string& text) {
    presetText(n, text);
    notify(n);
}

void GuiInstance::setExtraData(int32_t n, const std::u16string& extra) {
    m_pins.at(static_cast<size_t>(n)).extra = extra;
}

int32_t GuiInstance::getInt(int32_t n) const { return pin(n).bits; }

float GuiInstance::getFloat(int32_t n) const { return std::bit_cast<float>(pin(n).bits); }

std::string GuiInstance::getText(int32_t n) const {
    const GuiPin& p = pin(n);
    return p.datatype == DT_TEXT ? p.text : formatValue(p.datatype, p.bits);
}

bool GuiInstance::idle() {
    if (!m_idle) {
        return false;
    }
    request(GUI_IDLE);
    return true;
}

int32_t GuiInstance::idleFor(int32_t times, int32_t step_ms) {
    int32_t sent = 0;
    // m_idle is read anew each turn, as the object may switch it off from inside GUI_IDLE. With 10
    // times and a step of 50, an object that does so in its third call gives 3, with the clock 150
    // ms on.
    while (sent < times && m_idle) {
        HostClock::advance(step_ms);
        request(GUI_IDLE);
        ++sent;
    }
    return sent;
}

intptr_t GuiInstance::answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    if (std::this_thread::get_id() != m_ui_thread) {
        m_findings.push_back("GUI callback " + std::to_string(opcode) +
                             " made on another thread than the user-interface thread");
    }
    GuiCall call = made(opcode, index, value, ptr, opt);
    call.clock = HostClock::now();
    if (opcode == GUIHOST_SET_PIN_TEXT && ptr != nullptr) {
        call.text = static_cast<const char*>(ptr);
    }
    // Logged before the work: a write notifies the object, which may call back again.
    m_log.push_back(call);
    // An index and not a reference: callbacks nested in notify() append to the log and may move
    // its storage before the answer is filled in.
    const size_t entry = m_log.size() - 1;
    GuiPin* pin = find(index);
    intptr_t result = 0;
    switch (opcode) {
    case GUIHOST_GET_HOST_STATE:
        result = m_host_state;
        break;
    case GUIHOST_SET_PIN_TEXT:
        if (pin != nullptr && ptr != nullptr) {
            presetText(index, static_cast<const char*>(ptr));
            notify(index);
        }
        break;
    case GUIHOST_GET_PIN_TEXT:
        if (pin != nullptr) {
            // The number is formatted into the pin itself, so the pointer answered still has
            // storage behind it after this call returns.
            if (pin->datatype != DT_TEXT) {
                pin->text = formatValue(pin->datatype, pin->bits);
            }
            // Valid until the pin next changes.
            result = reinterpret_cast<intptr_t>(pin->text.c_str());
        }
        break;
    // Here index carries the datatype and value the direction, so the pin looked up above has no
    // meaning for this code.
    case GUIHOST_ADD_PLUG: {
        GuiPin added;
        added.datatype = index;
        added.direction = value;
        added.name = ptr != nullptr ? static_cast<const char*>(ptr) : "";
        m_pins.push_back(std::move(added));
        break;
    }
    case GUIHOST_GET_PIN_VALUE:
        if (pin != nullptr && ptr != nullptr) {
            std::memcpy(ptr, &pin->bits, sizeof pin->bits);
        }
        break;
    case GUIHOST_SET_PIN_VALUE:
        if (pin != nullptr) {
            pin->bits = pin->datatype == DT_FLOAT ? std::bit_cast<int32_t>(opt) : value;
            notify(index);
        }
        break;
    case GUIHOST_GET_PIN_EXTRA_DATA:
        if (pin != nullptr) {
            // Counted in char16_t units with the terminator, so three characters need 4. A null
            // ptr or a value of 0 or less asks for that size; otherwise at most value units are
            // copied and the answer stays 0.
            const auto needed = static_cast<int32_t>(pin->extra.size() + 1);
            if (ptr == nullptr || value <= 0) {
                result = needed;
            } else {
                const auto copied = static_cast<size_t>(std::min(value, needed));
                std::memcpy(ptr, pin->extra.c_str(), copied * sizeof(char16_t));
            }
        }
        break;
    case GUIHOST_SET_CAPTURE:
        m_capture = ptr;
        break;
    case GUIHOST_RELEASE_CAPTURE:
        m_capture = nullptr;
        break;
    case GUIHOST_GET_CAPTURE:
        result = m_capture != nullptr && m_capture == ptr ? 1 : 0;
        break;
    case GUIHOST_SET_IDLE:
        m_idle = index == kIdleOn;
        break;
    default:
        m_findings.push_back("unknown GUI host code " + std::to_string(opcode));
        break;
    }
    m_log[entry].answer = result;
    return result;
}

}  // namespace pxhost
