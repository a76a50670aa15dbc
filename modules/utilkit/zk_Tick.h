// zk_Tick: a blinker for control panels. While on, it inverts a boolean
// every MS milliseconds (runtime clock) and writes it to both "Bool" pins; off, it
// drives both to false. MODE as a list (pin 3, "OFF=0,ON=1") and MODE as a position
// (pin 4, 0.0 or 1.0) switch it and are kept in step.
// All the work is on the GUI side; the audio side sleeps.
#pragma once

#include <cstdint>

#include "PXGUI_base.h"
#include "common/zk_sleeping_audio_side.h"

namespace zk_tick {
enum Pin : int32_t {
    kBoolOut = 0,    // "Bool", DR_OUT: blinking output
    kBoolState = 1,  // "Bool", DR_IN: blinking state, read before each toggle
    kMs = 2,         // "MS": interval between toggles
    kModeList = 3,   // "MODE", DT_ENUM "OFF=0,ON=1"
    kModeFloat = 4,  // "MODE", DT_FLOAT 0.0 off, 1.0 on
    kPinCount = 5,
};
}  // namespace zk_tick

class DSP_zk_Tick : public ZkSleepingAudioSide {
public:
    using ZkSleepingAudioSide::ZkSleepingAudioSide;

    static constexpr const char* kName = "zk_Tick";

    ~DSP_zk_Tick() override = default;

    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override;
};

class GUI_zk_Tick : public PXGUI_base {
public:
    using PXGUI_base::PXGUI_base;
    ~GUI_zk_Tick() override;  // switches idle off

    void Initialise(bool flag) noexcept override;
    bool OnIdle() noexcept override;  // answers true
    void OnGuiPinValueChange(PxGuiPin* pin) noexcept override;

private:
    void startTicking();

    // Clock milliseconds at or after which the next toggle happens.
    int32_t m_next_tick = 0;
    // 1 while the module handles a change of pin 3 or 4: notifications are ignored.
    int32_t m_busy = 0;
};
