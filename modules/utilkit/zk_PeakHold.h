// zk_PeakHold: follows the peaks of a panel level. The held value (pin 1)
// jumps up to every new peak of the level (pin 0, limited to 1.0), stays there for
// "Count (MS)" milliseconds (runtime clock) after the last peak, then falls by the
// factor "Fall" at every idle call until it is below 0.001.
// All the work is on the GUI side; the audio side sleeps.
#pragma once

#include <cstdint>

#include "PXGUI_base.h"
#include "common/zk_sleeping_audio_side.h"

namespace zk_peak_hold {
enum Pin : int32_t {
    kLevel = 0,   // "Animation Position", DR_OUT: incoming level (read)
    kHeld = 1,    // "Animation Position", DR_IN: held value (read and written)
    kFall = 2,    // "Fall"
    kHoldMs = 3,  // "Count (MS)"
    kPinCount = 4,
};
}  // namespace zk_peak_hold

class DSP_zk_PeakHold : public ZkSleepingAudioSide {
public:
    using ZkSleepingAudioSide::ZkSleepingAudioSide;

    static constexpr const char* kName = "zk_PeakHold";

    ~DSP_zk_PeakHold() override = default;

    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override;
};

class GUI_zk_PeakHold : public PXGUI_base {
public:
    using PXGUI_base::PXGUI_base;
    ~GUI_zk_PeakHold() override;  // switches idle off

    void Initialise(bool flag) noexcept override;
    bool OnIdle() noexcept override;  // answers true
    void OnGuiPinValueChange(PxGuiPin* pin) noexcept override;

private:
    float m_level = 0.0f;        // level read from pin 0, at most 1.0
    float m_held = 0.0f;         // held value, as last read from or written to pin 1
    float m_fall = 0.0f;         // fall factor, as last read from pin 2
    int32_t m_hold_ms = 0;       // hold time, as last read from pin 3
    int32_t m_peak_time = 0;     // clock milliseconds of the last peak
    int32_t m_notify_count = 0;  // notifications since construction or Initialise(false)
};
