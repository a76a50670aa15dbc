// zk_DSPFloatScaler: OUTPUT = MULTIPLY x INPUT + ADD on control values, recomputed
// and sent on at every input change; the module sleeps one block after each change.
// All the work is on the audio side.
#pragma once

#include <cstdint>

#include "PXModule_base.h"
#include "common/zk_idle_off_gui.h"

namespace zk_float_scaler {
enum Pin : int32_t {
    kInput = 0,     // "INPUT"
    kMultiply = 1,  // "MULTIPLY"
    kAdd = 2,       // "ADD"
    kOutput = 3,    // "OUTPUT"
    kPinCount = 4,
};
}  // namespace zk_float_scaler

class DSP_zk_DSPFloatScaler final : public PXModule_base {
public:
    using PXModule_base::PXModule_base;

    static constexpr const char* kName = "zk_DSPFloatScaler";

    ~DSP_zk_DSPFloatScaler() override = default;

    void OnPlugStateChange(PXPin* pin) noexcept override;
    void open() noexcept override;  // [audio] process_countdown, then the base open
    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override;

private:
    void process_countdown(int32_t start, int32_t count);

    float m_input = 0.0f;
    float m_multiply = 0.0f;
    float m_add = 0.0f;
    float m_output = 0.0f;
    int32_t m_countdown = 0;  // 0 after open: the first processing call asks to sleep
};

class GUI_zk_DSPFloatScaler final : public ZkIdleOffGui {
public:
    using ZkIdleOffGui::ZkIdleOffGui;
};
