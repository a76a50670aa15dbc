// zk_BoolLabel: sixteen boolean panel values choose one text label.
//
// Each "Bool" pin owns one field of the comma-separated lists "Description" and
// "Selection"; a Bool changing to 1 shows both fields, joined, on the two "Output"
// pins and starts a time-out counted in idle calls, after which (or on "Clear" to
// false, or on a change of "Default Text") the outputs show the default text.
// All the work is on the GUI side; the audio side describes the pins and sleeps.
#pragma once

#include <cstdint>
#include <string>

#include "PXGUI_base.h"
#include "common/zk_sleeping_audio_side.h"

// Pin indexes, shared by the audio-side table and the GUI side.
namespace zk_bool_label {
enum Pin : int32_t {
    kDescription = 0,
    kSelection = 1,
    kOutputIn = 2,   // "Output", DR_IN: written first
    kOutputOut = 3,  // "Output", DR_OUT: written right after pin 2
    kClear = 4,
    kFirstBool = 5,  // pins 5 to 20: "Bool" k = pin - 5 selects field k
    kLastBool = 20,
    kDefaultText = 21,
    kTimeOut = 22,
    kPinCount = 23,
};
}  // namespace zk_bool_label

class DSP_zk_BoolLabel : public ZkSleepingAudioSide {
public:
    using ZkSleepingAudioSide::ZkSleepingAudioSide;

    static constexpr const char* kName = "zk_BoolLabel";

    ~DSP_zk_BoolLabel() override = default;

    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override;
};

class GUI_zk_BoolLabel : public PXGUI_base {
public:
    using PXGUI_base::PXGUI_base;
    ~GUI_zk_BoolLabel() override;  // switches idle off

    void Initialise(bool flag) noexcept override;
    bool OnIdle() noexcept override;  // answers true
    void OnGuiPinValueChange(PxGuiPin* pin) noexcept override;

private:
    void writeOutputs(const std::string& text);

    // Idle calls since the last selection, kept as a remainder modulo Time-Out + 1.
    int32_t m_idle_count = 0;
};
