/*
 * Plays the host for one GUI object: it keeps the pin values, sends requests through the record's
 * dispatch entry and answers the calls that the object makes back. A change from the test goes
 * through store or setInt to notify, which sends GUI_PIN_VALUE_CHANGE; the object may write a pin
 * in reply, so callback, answer, notify and request can nest on one stack. Both directions share
 * m_pins. Misuse by the test throws Error, while misuse by the object is collected in m_findings.
 */
#include "px_test_gui.h"

#include <bit>
#include <cstring>

#include "px_codes.h"
#include "px_rules.h"
#include "px_test_audio.h"
#include "px_test_clock.h"

namespace px::testing {
namespace {
// An object that answers every notification with a write that notifies again must fail
// the test, not overflow the stack.
constexpr int32_t kMaxNotifyDepth = 64;
}  // namespace

GuiModule::GuiModule(const Plugin& plugin, const std::string& module_name)
    : GuiModule(plugin, plugin.moduleIndex(module_name)) {}

// The pin table is complete before makeModule gets the callback, so a call made back during
// creation already finds the described pins. Until m_record is assigned, request answers 0, so a
// pin written at that stage is stored without a notification.
GuiModule::GuiModule(const Plugin& plugin, int32_t module_index) {
    {
        // The inner scope closes the audio side before the GUI side is made; describedPin has
        // copied the texts by then.
        AudioModule audio(plugin, module_index);
        for (const PXPinProperties& description : audio.describe()) {
            Pin pin;
            pin.info = describedPin(description);
            pin.info.member = nullptr;  // the audio side's, gone with it
            // A DT_FSAMPLE pin has no single value to read and readValueText would throw for it,
            // so its default is passed over and its bits stay 0.
            const bool has_default =
                !pin.info.default_text.empty() && pin.info.datatype != DT_FSAMPLE;
            // Pushed before its default is stored, because store finds the pin by number.
            m_pins.push_back(std::move(pin));
            if (has_default) {
                store(pinCount() - 1, m_pins.back().info.default_text);
            }
        }
    }
    m_record = static_cast<PXGUI_struct_base*>(plugin.makeModule(
        module_index, kKindGui, reinterpret_cast<void*>(&GuiModule::callback), this));
    if (m_record == nullptr) {
        throw Error("makeModule(" + std::to_string(module_index) + ", GUI side) answered null");
    }
}

// Does nothing more when the test has already sent GUI_CLOSE itself, since request then finds no
// record.
GuiModule::~GuiModule() { request(GUI_CLOSE); }

intptr_t GuiModule::request(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    if (m_record == nullptr) {
        return 0;
    }
    // The object may call back into answer before this returns, so pins, findings and the idle
    // state can differ afterwards.
    const intptr_t result = m_record->dispatch_entry(m_record, opcode, index, value, ptr, opt);
    // Forgetting the record makes a later request, the destructor's included, answer 0 instead of
    // reaching a closed object.
    if (opcode == GUI_CLOSE) {
        m_record = nullptr;  // the record is gone with the object
    }
    return result;
}

void GuiModule::initialise(bool flag) { request(GUI_INITIALISE, flag ? kInitialiseFlagTrue : 0); }

const GuiModule::Pin& GuiModule::at(int32_t n) const {
    if (n < 0 || n >= pinCount()) {
        throw Error("no GUI pin " + std::to_string(n) + " (the module has " +
                    std::to_string(pinCount()) + ")");
    }
    return m_pins[static_cast<size_t>(n)];
}

GuiModule::Pin& GuiModule::at(int32_t n) {
    return const_cast<Pin&>(static_cast<const GuiModule&>(*this).at(n));
}

// An input and an output may share a name, so both must match; among duplicates the lowest number
// wins.
int32_t GuiModule::pin(const std::string& name, int32_t direction) const {
    for (size_t n = 0; n < m_pins.size(); ++n) {
        if (m_pins[n].info.name == name && m_pins[n].info.direction == direction) {
            return static_cast<int32_t>(n);
        }
    }
    throw Error("no GUI " + std::string(direction == DR_IN ? "input" : "output") + " pin \"" +
                name + "\"");
}

// Stores without notifying, which lets the constructor use it before there is an object. A text
// that does not read throws before the assignment, so the old bits stay.
void GuiModule::store(int32_t n, const std::string& text) {
    Pin& pin = at(n);
    if (pin.info.datatype == DT_TEXT) {
        pin.text = text;
    } else {
        pin.bits = readValueText(pin.info, text);
    }
}

// The value is already stored when this runs, so the object can read it back while handling the
// request. Depths 0 to 63 are sent; a 65th nested call leaves a finding and returns, which lets
// the chain unwind.
void GuiModule::notify(int32_t n) {
    if (m_notify_depth >= kMaxNotifyDepth) {
        m_findings.push_back("notifications for pin " + std::to_string(n) + " nested " +
                             std::to_string(kMaxNotifyDepth) +
                             " deep: the object keeps answering its own writes");
        return;
    }
    ++m_notify_depth;
    request(GUI_PIN_VALUE_CHANGE, n);
    --m_notify_depth;
}

// Takes the bits as they are, whatever the pin's datatype, and notifies even when the value is
// unchanged. A bad number throws in at, before anything is sent.
void GuiModule::setInt(int32_t n, int32_t value) {
    at(n).bits = value;
    notify(n);
}

// The pin holds the float's bit pattern, not a rounded integer: 1.0f is stored as 1065353216.
void GuiModule::setFloat(int32_t n, float value) { setInt(n, std::bit_cast<int32_t>(value)); }

void GuiModule::setText(int32_t n, const std::string& text) {
    store(n, text);
    notify(n);
}

float GuiModule::getFloat(int32_t n) const { return std::bit_cast<float>(getInt(n)); }

// Formats a number pin afresh and leaves pin.text alone, unlike the object's own
// GUIHOST_GET_PIN_TEXT.
std::string GuiModule::getText(int32_t n) const {
    const Pin& pin = at(n);
    return pin.info.datatype == DT_TEXT ? pin.text : valueText(pin.info.datatype, pin.bits);
}

// m_idle is tested before each request because the object can switch idle off while handling one.
// With idle(5, 10), an object that stops in its third request gives 3 and leaves the clock 30 ms
// further on.
int32_t GuiModule::idle(int32_t times, int32_t step_ms) {
    int32_t sent = 0;
    while (sent < times && m_idle) {
        // The clock moves first, so the object sees the new time during the request.
        Clock::advance(step_ms);
        request(GUI_IDLE);
        ++sent;
    }
    return sent;
}

// Static so that it can be passed as a plain function pointer; it relies on the record's host_ptr
// being the `this` given to makeModule.
intptr_t GuiModule::callback(PXGUI_struct_base* record, int32_t opcode, int32_t index,
                             int32_t value, void* ptr, float opt) {
    return static_cast<GuiModule*>(record->host_ptr)->answer(opcode, index, value, ptr, opt);
}

intptr_t GuiModule::answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    // Only for these codes is index a pin number; GUIHOST_ADD_PLUG passes a datatype in it and
    // GUIHOST_SET_IDLE a switch. Checking the range here means that at cannot throw in the cases
    // below.
    const bool names_pin = opcode == GUIHOST_SET_PIN_TEXT || opcode == GUIHOST_GET_PIN_TEXT ||
                           opcode == GUIHOST_GET_PIN_VALUE || opcode == GUIHOST_SET_PIN_VALUE ||
                           opcode == GUIHOST_GET_PIN_EXTRA_DATA;
    if (names_pin && (index < 0 || index >= pinCount())) {
        m_findings.push_back("GUI callback " + std::to_string(opcode) + " names pin " +
                             std::to_string(index) + " of " + std::to_string(pinCount()));
        return 0;
    }
    switch (opcode) {
    case GUIHOST_GET_HOST_STATE:
        return m_host_state;
    case GUIHOST_SET_PIN_TEXT:
        if (ptr != nullptr) {
            // Nothing may be thrown back through the object: a text that does not read for
            // the pin's type is the object's fault, kept as a finding.
            try {
                store(index, static_cast<const char*>(ptr));  // copied: the text is the object's
            } catch (const Error& error) {
                m_findings.emplace_back(error.what());
                return 0;
            }
            notify(index);
        }
        return 0;
    case GUIHOST_GET_PIN_TEXT: {
        Pin& pin = at(index);
        if (pin.info.datatype != DT_TEXT) {
            // The pin's own text serves as the buffer, because the answer is a pointer that must
            // outlast this call.
            pin.text = valueText(pin.info.datatype, pin.bits);
        }
        return reinterpret_cast<intptr_t>(pin.text.c_str());  // valid until the pin changes
    }
    // The new pin takes the next number, so the first one added to a module with 5 described pins
    // is pin 5. It starts with zero bits and an empty text, and nothing is notified.
    case GUIHOST_ADD_PLUG: {
        Pin added;
        added.info.datatype = index;
        added.info.direction = value;
        added.info.name = ptr != nullptr ? static_cast<const char*>(ptr) : "";
        m_pins.push_back(std::move(added));
        return 0;
    }
    case GUIHOST_GET_PIN_VALUE:
        if (ptr != nullptr) {
            std::memcpy(ptr, &at(index).bits, sizeof(int32_t));
        }
        return 0;
    // A float arrives in opt, other types in value; reading the wrong one would store an unrelated
    // number.
    case GUIHOST_SET_PIN_VALUE: {
        Pin& pin = at(index);
        pin.bits = pin.info.datatype == DT_FLOAT ? std::bit_cast<int32_t>(opt) : value;
        notify(index);
        return 0;
    }
    case GUIHOST_GET_PIN_EXTRA_DATA:
        // No pin carries extra data here: the empty text.
        if (ptr == nullptr || value <= 0) {
            return 1;
        }
        *static_cast<char16_t*>(ptr) = u'\0';
        return 0;
    case GUIHOST_SET_CAPTURE:
    case GUIHOST_RELEASE_CAPTURE:
    case GUIHOST_GET_CAPTURE:
        return 0;  // no windows in a test: never captured
    case GUIHOST_SET_IDLE:
        // An index other than kIdleOn switches idle off, which also ends a running idle loop.
        m_idle = index == kIdleOn;
        return 0;
    default:
        m_findings.push_back("unknown GUI host code " + std::to_string(opcode));
        return 0;
    }
}

}  // namespace px::testing
