#include "zk_PeakHold.h"

#include <array>

#include "PXGUI_Pin.h"
#include "common/zk_pins.h"
#include "px_clock.h"

namespace {

using namespace zk_peak_hold;

// ---- Pin table ------------------------------------------------------------------
// Every pin is GUI-only (IO_UI_COMMUNICATION and nothing else): unbound, no default
// text, no enumeration list.

constexpr const char* kAnimationPosition = "Animation Position";

constexpr auto kPins =
    px_pin_table(px_pin<DT_FLOAT>({kAnimationPosition, DR_OUT, kZkPanelPin}),  // 0
                 px_pin<DT_FLOAT>({kAnimationPosition, DR_IN, kZkPanelPin}),   // 1
                 px_pin<DT_FLOAT>({"Fall", DR_IN, kZkPanelPin}),               // 2
                 px_pin<DT_INT>({"Count (MS)", DR_IN, kZkPanelPin}));          // 3
static_assert(kPins.size() == kPinCount);

// The first nine notifications after construction or Initialise(false) are ignored.
constexpr int32_t kIgnoredNotifications = 9;
constexpr float kMaxLevel = 1.0f;
// The fall-off stops below the single-precision value nearest to 0.001.
constexpr float kFloor = 0.001f;

}  // namespace

// ---- Audio side -------------------------------------------------------------------

bool DSP_zk_PeakHold::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
    return px_describe_pin(kPins, *this, index, properties);
}

// ---- GUI side ---------------------------------------------------------------------

GUI_zk_PeakHold::~GUI_zk_PeakHold() { SetIdle(false); }

void GUI_zk_PeakHold::Initialise(bool flag) noexcept {
    SetIdle(false);
    PXGUI_base::Initialise(flag);
    if (flag) {
        return;
    }
    m_peak_time = 0;
    m_notify_count = 0;
    // The host may notify these writes too; they count among the nine ignored ones.
    getPin(kLevel)->setValueFloat(0.0f);
    getPin(kHeld)->setValueFloat(0.0f);
}

void GUI_zk_PeakHold::OnGuiPinValueChange(PxGuiPin* pin) noexcept {
    // Held at INT32_MAX instead of overflowing after 2^31 notifications.
    if (m_notify_count < INT32_MAX) {
        ++m_notify_count;
    }
    if (m_notify_count <= kIgnoredNotifications) {
        return;
    }
    // Refresh the members whatever pin changed; the level has no lower limit.
    const float level = getPin(kLevel)->getValueFloat();
    m_level = level > kMaxLevel ? kMaxLevel : level;
    m_held = getPin(kHeld)->getValueFloat();
    m_fall = getPin(kFall)->getValueFloat();
    m_hold_ms = getPin(kHoldMs)->getValueInt();
    if (pin->getIndex() != kLevel) {
        return;
    }
    if (m_level > m_held) {
        // A new peak: hold it from now; the idle state does not change.
        m_held = m_level;
        getPin(kHeld)->setValueFloat(m_held);
        m_peak_time = px::px_clock();
        return;
    }
    SetIdle(true);  // at or below the held value: wait out the hold, then fall
}

bool GUI_zk_PeakHold::OnIdle() noexcept {
    // Changes of the held value or the factor made elsewhere take effect at once;
    // m_hold_ms keeps the value of the last handled notification.
    m_held = getPin(kHeld)->getValueFloat();
    m_fall = getPin(kFall)->getValueFloat();
    // The hold lasts while m_peak_time + m_hold_ms >= now, that is while the time
    // since the peak is at most m_hold_ms. The clock wraps around as a signed 32-bit
    // count, so the time since the peak is taken as the wrapped difference
    // (px::clock_sub) and compared with m_hold_ms as a signed duration: free of
    // overflow, right across the wrap, for any hold time (a negative one is over at
    // once, INT32_MAX is not cut short).
    if (px::clock_sub(px::px_clock(), m_peak_time) <= m_hold_ms) {
        return true;
    }
    // Geometric fall-off, rounded to a 32-bit float.
    m_held = m_fall * m_held;
    getPin(kHeld)->setValueFloat(m_held);
    if (m_held < kFloor) {
        SetIdle(false);  // the held value is left as it is, not set to zero
    }
    return true;
}
