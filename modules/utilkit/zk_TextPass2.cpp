#include "zk_TextPass2.h"

#include <array>
#include <string>

#include "PXGUI_Pin.h"
#include "common/zk_pins.h"

namespace {

using namespace zk_text_pass;

// ---- Pin table ------------------------------------------------------------------
// Every pin is GUI-only (IO_UI_COMMUNICATION and nothing else), unbound and without
// default text; only MODE has an enumeration list.

constexpr auto kPins = px_pin_table(
    px_pin<DT_TEXT>({"INPUT", DR_IN, kZkPanelPin}),                                           // 0
    px_pin<DT_TEXT>({"OUTPUT", DR_OUT, kZkPanelPin}),                                         // 1
    px_pin<DT_ENUM>({"MODE", DR_IN, kZkPanelPin, nullptr, "Left 2 Right=0,Right 2 Left=1"}),  // 2
    px_pin<DT_INT>({"TIMEOUT", DR_IN, kZkPanelPin}),                                          // 3
    px_pin<DT_TEXT>({"DEF TEXT", DR_IN, kZkPanelPin}));                                       // 4
static_assert(kPins.size() == kPinCount);

// The default text is taken into a zero-filled 256-byte buffer at the time-out, so
// it takes effect with at most 255 characters. A longer DEF TEXT is cut to its first
// 255 characters (our choice).
constexpr size_t kDefTextBufferChars = 256;
constexpr size_t kDefTextChars = kDefTextBufferChars - 1;

}  // namespace

// ---- Audio side -------------------------------------------------------------------

bool DSP_zk_TextPass2::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
    return px_describe_pin(kPins, *this, index, properties);
}

// ---- GUI side ---------------------------------------------------------------------

GUI_zk_TextPass2::~GUI_zk_TextPass2() { SetIdle(false); }

void GUI_zk_TextPass2::Initialise(bool flag) noexcept {
    SetIdle(false);
    PXGUI_base::Initialise(flag);
}

void GUI_zk_TextPass2::OnGuiPinValueChange(PxGuiPin* pin) noexcept {
    // The host may notify the module's own writes from inside them.
    if (m_busy == 1) {
        return;
    }
    switch (pin->getIndex()) {
    case kInput: {
        if (getPin(kMode)->getValueInt() != kLeftToRight) {
            return;
        }
        m_busy = 1;
        const std::string text = getPin(kInput)->getValueText();
        getPin(kOutput)->setValueText(text);
        break;
    }
    case kOutput: {
        if (getPin(kMode)->getValueInt() != kRightToLeft) {
            return;
        }
        m_busy = 1;
        const std::string text = getPin(kOutput)->getValueText();
        getPin(kInput)->setValueText(text);
        break;
    }
    case kDefText: {
        // Shown at OUTPUT at once, whatever MODE is, without m_busy: the host's
        // notification of this write is handled like any other change of OUTPUT.
        // The count and the idle state are not touched.
        const std::string text = getPin(kDefText)->getValueText();
        getPin(kOutput)->setValueText(text);
        return;
    }
    default:
        return;  // MODE and TIMEOUT
    }
    // A copy was made: restart the count.
    m_idle_count = 0;
    SetIdle(true);
    m_busy = 0;
}

bool GUI_zk_TextPass2::OnIdle() noexcept {
    if (getPin(kTimeOut)->getValueInt() <= 0) {
        SetIdle(false);
        return true;
    }
    // Held at INT32_MAX instead of overflowing: it only grows past TIMEOUT when the
    // host sends idle calls after the module switched idle off.
    if (m_idle_count < INT32_MAX) {
        ++m_idle_count;
    }
    if (m_idle_count < getPin(kTimeOut)->getValueInt()) {
        return true;
    }
    const std::string text = [this] {
        std::string def_text = getPin(kDefText)->getValueText();
        if (def_text.size() > kDefTextChars) {
            def_text.resize(kDefTextChars);
        }
        return def_text;
    }();
    const int32_t mode = getPin(kMode)->getValueInt();
    if (mode == kLeftToRight || mode == kRightToLeft) {
        m_busy = 1;
        getPin(mode == kLeftToRight ? kOutput : kInput)->setValueText(text);
        m_busy = 0;
    }
    // The count is not reset here; the next copy resets it.
    SetIdle(false);
    return true;
}
