#include "zk_Tick.h"

#include <array>

#include "PXGUI_Pin.h"
#include "common/zk_pins.h"
#include "px_clock.h"

namespace {

using namespace zk_tick;

// ---- Pin table ------------------------------------------------------------------
// Every pin is GUI-only (IO_UI_COMMUNICATION and nothing else), unbound and without
// default text; only pin 3 has an enumeration list.

constexpr auto kPins =
    px_pin_table(px_pin<DT_BOOL>({"Bool", DR_OUT, kZkPanelPin}),                        // 0
                 px_pin<DT_BOOL>({"Bool", DR_IN, kZkPanelPin}),                         // 1
                 px_pin<DT_INT>({"MS", DR_IN, kZkPanelPin}),                            // 2
                 px_pin<DT_ENUM>({"MODE", DR_IN, kZkPanelPin, nullptr, "OFF=0,ON=1"}),  // 3
                 px_pin<DT_FLOAT>({"MODE", DR_OUT, kZkPanelPin}));                      // 4
static_assert(kPins.size() == kPinCount);

// The interval is raised to this floor at start-up only.
constexpr int32_t kMinimumMs = 25;
constexpr int32_t kOn = 1;
// Pin 4 switches on strictly above this position; 0.5 itself is off.
constexpr float kFloatOnThreshold = 0.5f;

// True while `deadline` still lies ahead of `now`. The clock is a signed 32-bit count
// that wraps around, so the two are compared through their wrapped difference
// (px::clock_sub) rather than directly: correct across the wrap for any interval
// below 2^31 ms.
bool before(int32_t now, int32_t deadline) { return px::clock_sub(deadline, now) > 0; }

}  // namespace

// ---- Audio side -------------------------------------------------------------------

bool DSP_zk_Tick::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
    return px_describe_pin(kPins, *this, index, properties);
}

// ---- GUI side ---------------------------------------------------------------------

GUI_zk_Tick::~GUI_zk_Tick() { SetIdle(false); }

void GUI_zk_Tick::startTicking() {
    // The next toggle comes MS milliseconds from now (MS as the pin holds it now).
    const int32_t now = px::px_clock();
    const int32_t ms = getPin(kMs)->getValueInt();
    // A negative MS makes the toggle due at once, as clock() + MS in the past does on
    // a clock that has not wrapped. It is taken as 0 here (the deadline is now): with
    // the wrapped comparison a very negative MS such as INT32_MIN would otherwise read
    // as a deadline about 2^31 ms ahead. The observable rule holds: with
    // MS at 0 or below, every idle call toggles.
    m_next_tick = px::clock_add(now, ms > 0 ? ms : 0);
}

void GUI_zk_Tick::Initialise(bool flag) noexcept {
    // The floor applies here only; a later change of MS is used unchanged.
    if (getPin(kMs)->getValueInt() < kMinimumMs) {
        getPin(kMs)->setValueInt(kMinimumMs);
    }
    if (getPin(kModeList)->getValueInt() == kOn) {
        // Entering On at start-up writes neither the Bool pins nor pin 4.
        startTicking();
        SetIdle(true);
    }
    PXGUI_base::Initialise(flag);
}

bool GUI_zk_Tick::OnIdle() noexcept {
    if (before(px::px_clock(), m_next_tick)) {
        return true;
    }
    // Counted from this moment: lateness of the idle call is not made up.
    startTicking();
    const int32_t value = getPin(kBoolState)->getValueInt() == 0 ? 1 : 0;
    getPin(kBoolOut)->setValueInt(value);
    getPin(kBoolState)->setValueInt(value);
    return true;
}

void GUI_zk_Tick::OnGuiPinValueChange(PxGuiPin* pin) noexcept {
    // The host may notify the module's own writes from inside them.
    if (m_busy == 1) {
        return;
    }
    switch (pin->getIndex()) {
    case kModeList:
        m_busy = 1;
        if (getPin(kModeList)->getValueInt() == kOn) {
            startTicking();
            SetIdle(true);
            getPin(kModeFloat)->setValueFloat(1.0f);
        } else {
            SetIdle(false);
            getPin(kModeFloat)->setValueFloat(0.0f);
            getPin(kBoolState)->setValueInt(0);
            getPin(kBoolOut)->setValueInt(0);
        }
        m_busy = 0;
        return;
    case kModeFloat:
        m_busy = 1;
        if (getPin(kModeFloat)->getValueFloat() > kFloatOnThreshold) {
            startTicking();
            getPin(kModeList)->setValueInt(kOn);
            SetIdle(true);
        } else {
            getPin(kModeList)->setValueInt(0);
            getPin(kBoolState)->setValueInt(0);
            getPin(kBoolOut)->setValueInt(0);
            SetIdle(false);
        }
        m_busy = 0;
        return;
    default:
        return;  // the toggles of OnIdle and changes of MS start or stop nothing
    }
}
