// zk_Choke3: a slow on/off control generator. "Float" is 10.0 for "On Period (S)"
// seconds, then 0.0 for "Off Period (S)" seconds, and so on from open to close.
// The phases are timed in samples by delayed calls; between them the module sleeps.
#pragma once

#include <cstdint>

#include "PXModule_base.h"
#include "common/zk_idle_off_gui.h"

namespace zk_choke3 {
enum Pin : int32_t {
    kFloat = 0,      // "Float", DR_OUT: 10.0 on, 0.0 off
    kOnPeriod = 1,   // "On Period (S)"
    kOffPeriod = 2,  // "Off Period (S)"
    kPinCount = 3,
};
}  // namespace zk_choke3

class DSP_zk_Choke3 final : public PXModule_base {
public:
    using PXModule_base::PXModule_base;

    static constexpr const char* kName = "zk_Choke3";

    ~DSP_zk_Choke3() override = default;

    void open() noexcept override;  // [audio] process_sleep, the base open, then the on phase
    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override;

private:
    // Sets the output for a phase of `period` seconds and schedules `Next` at its end.
    template <auto Next>
    void beginPhase(float level, float period);
    void on_phase();
    void off_phase();

    float m_output = 0.0f;
    float m_on_period = 0.0f;
    float m_off_period = 0.0f;
};

class GUI_zk_Choke3 final : public ZkIdleOffGui {
public:
    using ZkIdleOffGui::ZkIdleOffGui;
};
