#include "zk_DSPFloatScaler.h"

#include <array>
#include <bit>
#include <cmath>

#include "common/zk_pins.h"

namespace {

using namespace zk_float_scaler;

// multiply x input + add, rounded to float once. The product of two floats is exact in
// double; the sum rounded to double and then to float could round twice (a sum just past a
// float midpoint rounded onto it, then to even). So the sum is rounded to odd into double
// instead: from the rounded sum and its exact error (two-sum), a rounded sum that is even and
// inexact moves one unit toward the exact sum. With 29 more bits than float, a double
// rounded to odd converts to float as the exact sum would. Integer and SSE double arithmetic
// only, so every build gives the same bits.
float scaledOnce(float input, float multiply, float add) {
    const double product = static_cast<double>(multiply) * input;
    const double sum = product + add;
    if (!std::isfinite(sum)) {
        return static_cast<float>(sum);  // an infinite or NaN operand: nothing to round
    }
    const double add_part = sum - product;
    const double error = (product - (sum - add_part)) + (add - add_part);
    auto bits = std::bit_cast<uint64_t>(sum);
    if (error != 0.0 && (bits & 1u) == 0) {
        // sum is not 0 here, so one unit up or down in magnitude stays on its side of 0.
        const bool error_widens = std::signbit(error) == std::signbit(sum);
        bits = error_widens ? bits + 1 : bits - 1;
    }
    return static_cast<float>(std::bit_cast<double>(bits));
}

}  // namespace

bool DSP_zk_DSPFloatScaler::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
    // No pin has flags or an enumeration list; every pin is bound to a member.
    static constexpr auto kPins = px_pin_table(
        px_pin<DT_FLOAT, &DSP_zk_DSPFloatScaler::m_input>({"INPUT", DR_IN, kPxNoFlags, "0"}),  // 0
        px_pin<DT_FLOAT, &DSP_zk_DSPFloatScaler::m_multiply>(
            {"MULTIPLY", DR_IN, kPxNoFlags, "1"}),                                         // 1
        px_pin<DT_FLOAT, &DSP_zk_DSPFloatScaler::m_add>({"ADD", DR_IN, kPxNoFlags, "0"}),  // 2
        px_pin<DT_FLOAT, &DSP_zk_DSPFloatScaler::m_output>({"OUTPUT", DR_OUT}));           // 3
    static_assert(kPins.size() == kPinCount);
    return px_describe_pin(kPins, *this, index, properties);
}

void DSP_zk_DSPFloatScaler::open() noexcept {
    setSubProcess<&DSP_zk_DSPFloatScaler::process_countdown>();
    PXModule_base::open();
}

void DSP_zk_DSPFloatScaler::OnPlugStateChange(PXPin*) noexcept {
    m_output = scaledOnce(m_input, m_multiply, m_add);
    getPin(kOutput)->TransmitStatusChange(SampleClock(), ST_ONE_OFF);
    // Awake for one block after the change, then asleep until the next one.
    m_countdown = getBlockSize();
}

void DSP_zk_DSPFloatScaler::process_countdown(int32_t, int32_t count) {
    process_countdown_step(m_countdown, count);
}
