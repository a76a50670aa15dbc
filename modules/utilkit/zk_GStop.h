// zk_GStop: an inactivity timer for control panels. Each outside change of
// "Animation Position", and each change of "Stop (s)", restarts it: position 0.0,
// "Bool" false, and "Count" shows the whole seconds left. When the time is up it
// sets position 1.0 and "Bool" true and waits for the next restart.
// All the work is on the GUI side, timed by the runtime clock; the audio side sleeps.
// zk_Lock is the same module under a second name (zk_Lock.h).
#pragma once

#include <cstdint>

#include "PXGUI_base.h"
#include "common/zk_sleeping_audio_side.h"

namespace zk_gstop {
enum Pin : int32_t {
    kPosition = 0,     // "Animation Position": activity in, 0.0 counting, 1.0 expired
    kBool = 1,         // "Bool": 0 counting, 1 expired
    kStop = 2,         // "Stop (s)": time-out in seconds
    kSecondsLeft = 3,  // "Count": whole seconds left, written at every idle call
    kPinCount = 4,
};
}  // namespace zk_gstop

class DSP_zk_GStop : public ZkSleepingAudioSide {
public:
    using ZkSleepingAudioSide::ZkSleepingAudioSide;

    static constexpr const char* kName = "zk_GStop";

    ~DSP_zk_GStop() override = default;

    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override;
};

class GUI_zk_GStop : public PXGUI_base {
public:
    using PXGUI_base::PXGUI_base;
    ~GUI_zk_GStop() override;  // switches idle off

    void Initialise(bool flag) noexcept override;  // restarts, whatever the flag
    bool OnIdle() noexcept override;               // always true
    void OnGuiPinValueChange(PxGuiPin* pin) noexcept override;

private:
    void restart();
    // Writes pins 0 and 1; the notifications of these writes start nothing.
    void writeOutputs(float position, int32_t expired);

    int32_t m_deadline = 0;  // clock milliseconds at which the time-out expires
    int32_t m_busy = 0;      // 1 while the module writes pins 0 and 1
};
