#include "zk_GStop.h"

#include <array>

#include "PXGUI_Pin.h"
#include "common/zk_pins.h"
#include "px_clock.h"

namespace {

using namespace zk_gstop;

// ---- Pin table ------------------------------------------------------------------
// Every pin is GUI-only (IO_UI_COMMUNICATION and nothing else), unbound, without
// default text or enumeration list.

constexpr auto kPins =
    px_pin_table(px_pin<DT_FLOAT>({"Animation Position", DR_IN, kZkPanelPin}),  // 0
                 px_pin<DT_BOOL>({"Bool", DR_OUT, kZkPanelPin}),                // 1
                 px_pin<DT_INT>({"Stop (s)", DR_IN, kZkPanelPin}),              // 2
                 px_pin<DT_INT>({"Count", DR_IN, kZkPanelPin}));                // 3
static_assert(kPins.size() == kPinCount);

constexpr int32_t kMillisPerSecond = 1000;
constexpr float kPositionCounting = 0.0f;
constexpr float kPositionExpired = 1.0f;
constexpr int32_t kCounting = 0;
constexpr int32_t kExpired = 1;

}  // namespace

// ---- Audio side -------------------------------------------------------------------

bool DSP_zk_GStop::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
    return px_describe_pin(kPins, *this, index, properties);
}

// ---- GUI side ---------------------------------------------------------------------

GUI_zk_GStop::~GUI_zk_GStop() { SetIdle(false); }

void GUI_zk_GStop::Initialise(bool flag) noexcept {
    restart();
    PXGUI_base::Initialise(flag);
}

void GUI_zk_GStop::writeOutputs(float position, int32_t expired) {
    m_busy = 1;
    getPin(kPosition)->setValueFloat(position);
    getPin(kBool)->setValueInt(expired);
    m_busy = 0;
}

void GUI_zk_GStop::restart() {
    const int32_t now = px::px_clock();
    const int32_t stop_seconds = getPin(kStop)->getValueInt();
    // A time-out beyond the 32-bit range of milliseconds wraps around; it is not undefined.
    m_deadline = px::clock_add(now, px::clock_mul(stop_seconds, kMillisPerSecond));
    writeOutputs(kPositionCounting, kCounting);
    SetIdle(true);
}

bool GUI_zk_GStop::OnIdle() noexcept {
    // The time left is a wrapped difference, so a deadline past the clock's wrap-around
    // is still the full time-out away.
    const int32_t left = px::clock_sub(m_deadline, px::px_clock());
    getPin(kSecondsLeft)->setValueInt(left / kMillisPerSecond);
    // Up once the clock is strictly later than the deadline.
    if (left < 0) {
        writeOutputs(kPositionExpired, kExpired);
        SetIdle(false);
    }
    return true;
}

void GUI_zk_GStop::OnGuiPinValueChange(PxGuiPin* pin) noexcept {
    switch (pin->getIndex()) {
    case kPosition:
        // The host also notifies the module's own writes, from inside them.
        if (m_busy == 0) {
            restart();
        }
        return;
    case kStop:
        restart();
        return;
    default:
        return;  // the module's own writes to "Count" start nothing
    }
}
