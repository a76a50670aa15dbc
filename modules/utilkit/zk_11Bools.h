// zk_11Bools: turns a position (nominally 0.0 to 1.0) into a one-of-eleven
// choice: the step n = round-to-tenths of the position goes to INDEX as a float, and
// Bool pin 2 + n becomes true while the other ten become false.
// All the work is on the GUI side; the audio side sleeps.
#pragma once

#include <cstdint>

#include "PXGUI_base.h"
#include "common/zk_sleeping_audio_side.h"

namespace zk_eleven_bools {
enum Pin : int32_t {
    kPosition = 0,   // "Animation Position"
    kIndex = 1,      // "INDEX", the step as a float
    kFirstBool = 2,  // pins 2 to 12: "Bool" k = pin - 2 is true for step k
    kLastBool = 12,
    kPinCount = 13,
};
inline constexpr int32_t kSteps = kLastBool - kFirstBool + 1;
}  // namespace zk_eleven_bools

class DSP_zk_11Bools : public ZkSleepingAudioSide {
public:
    using ZkSleepingAudioSide::ZkSleepingAudioSide;

    static constexpr const char* kName = "zk_11Bools";

    ~DSP_zk_11Bools() override = default;

    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override;
};

class GUI_zk_11Bools : public PXGUI_base {
public:
    using PXGUI_base::PXGUI_base;
    ~GUI_zk_11Bools() override = default;  // sends nothing to the host

    void Initialise(bool flag) noexcept override;
    bool OnIdle() noexcept override;  // answers true; never requested
    void OnGuiPinValueChange(PxGuiPin* pin) noexcept override;

private:
    // 1 once the first notification after Initialise has been swallowed.
    int32_t m_first_change_seen = 0;
};
