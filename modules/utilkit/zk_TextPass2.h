// zk_TextPass2: relays a text between two panel text pins and falls back
// to a default text after a time-out counted in idle calls.
//
// MODE "Left 2 Right" (0) copies each new INPUT text to OUTPUT, "Right 2 Left" (1)
// each new OUTPUT text to INPUT; TIMEOUT idle calls after the last copy, the
// receiving pin of the current mode gets DEF TEXT. A change of DEF TEXT is shown at
// OUTPUT at once. All the work is on the GUI side; the audio side sleeps.
#pragma once

#include <cstdint>

#include "PXGUI_base.h"
#include "common/zk_sleeping_audio_side.h"

namespace zk_text_pass {
enum Pin : int32_t {
    kInput = 0,
    kOutput = 1,
    kMode = 2,
    kTimeOut = 3,
    kDefText = 4,
    kPinCount = 5,
};
enum Mode : int32_t {
    kLeftToRight = 0,
    kRightToLeft = 1,
};
}  // namespace zk_text_pass

class DSP_zk_TextPass2 : public ZkSleepingAudioSide {
public:
    using ZkSleepingAudioSide::ZkSleepingAudioSide;

    static constexpr const char* kName = "zk_TextPass2";

    ~DSP_zk_TextPass2() override = default;

    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override;
};

class GUI_zk_TextPass2 : public PXGUI_base {
public:
    using PXGUI_base::PXGUI_base;
    ~GUI_zk_TextPass2() override;  // switches idle off

    void Initialise(bool flag) noexcept override;
    bool OnIdle() noexcept override;  // answers true
    void OnGuiPinValueChange(PxGuiPin* pin) noexcept override;

private:
    // 1 while the module writes one of its own text pins: notifications are ignored.
    int32_t m_busy = 0;
    // Idle calls since the last copy.
    int32_t m_idle_count = 0;
};
