// zk_4Shaping: bends an audio signal through a piecewise-linear curve of five points
// (four segments) and outputs the bent signal minus the input, so the default
// identity curve gives silence. The points are on a scale ten times the signal.
// All the work is on the audio side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "PXModule_base.h"
#include "common/zk_idle_off_gui.h"
#include "zk_4ShapingKernels.h"

namespace zk_4shaping {
constexpr int32_t kPointCount = 5;
constexpr int32_t kSegmentCount = kPointCount - 1;
enum Pin : int32_t {
    kInput = 0,               // "INPUT", audio
    kOutput = 1,              // "OUTPUT", audio
    kX1 = 2,                  // "X1" to "X5"
    kY1 = kX1 + kPointCount,  // "Y1" to "Y5"
    kPinCount = kY1 + kPointCount,
};
}  // namespace zk_4shaping

class DSP_zk_4Shaping final : public PXModule_base {
public:
    using PXModule_base::PXModule_base;

    static constexpr const char* kName = "zk_4Shaping";

    ~DSP_zk_4Shaping() override = default;

    void OnPlugStateChange(PXPin* pin) noexcept override;
    void open() noexcept override;
    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override;

private:
    static constexpr size_t kPoints = zk_4shaping::kPointCount;
    static constexpr size_t kSegments = zk_4shaping::kSegmentCount;

    void updateSegments();
    void process_shape(int32_t start, int32_t count);
    void process_countdown(int32_t start, int32_t count);

    // The widest version of the sample pass this processor runs, chosen once as the library
    // loads.
    static inline const shaping::Kernel kKernel = shaping::widestKernel();

    float* m_input = nullptr;
    float* m_output = nullptr;
    std::array<float, kPoints> m_x{};
    std::array<float, kPoints> m_y{};
    std::array<float, kSegments> m_dx{};  // segment widths, X[k+1] - X[k]
    std::array<float, kSegments> m_dy{};  // segment heights, Y[k+1] - Y[k]
    int32_t m_countdown = 0;
};

class GUI_zk_4Shaping final : public ZkIdleOffGui {
public:
    using ZkIdleOffGui::ZkIdleOffGui;
};
