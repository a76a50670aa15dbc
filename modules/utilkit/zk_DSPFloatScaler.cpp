#include "zk_DSPFloatScaler.h"

#include <array>

#include "zk_BoundPins.h"

namespace {

using namespace zk_float_scaler;

// ---- Pin table ------------------------------------------------------------------
// No pin has flags or an enumeration list; every pin is bound to a member.
constexpr std::array<ZkBoundPinRow, kPinCount> kPins{{
    {"INPUT", DR_IN, DT_FLOAT, "0"},        // 0
    {"MULTIPLY", DR_IN, DT_FLOAT, "1"},     // 1
    {"ADD", DR_IN, DT_FLOAT, "0"},          // 2
    {"OUTPUT", DR_OUT, DT_FLOAT, nullptr},  // 3
}};

}  // namespace

void* DSP_zk_DSPFloatScaler::pinMember(int32_t index) {
    const std::array<float*, kPinCount> members{&m_input, &m_multiply, &m_add, &m_output};
    return members[static_cast<size_t>(index)];
}

bool DSP_zk_DSPFloatScaler::getPinProperties(int32_t index, PXPinProperties* properties) {
    return zk_describe_bound_pin(kPins, index, properties,
                                 [this](int32_t pin) { return pinMember(pin); });
}

void DSP_zk_DSPFloatScaler::open() {
    setSubProcess<&DSP_zk_DSPFloatScaler::process_countdown>();
    PXModule_base::open();
}

void DSP_zk_DSPFloatScaler::OnPlugStateChange(PXPin*) {
    // The product of two floats is exact in double; the sum is rounded once, on storing.
    const double product = static_cast<double>(m_multiply) * m_input;
    m_output = static_cast<float>(product + m_add);
    getPin(kOutput)->TransmitStatusChange(SampleClock(), ST_ONE_OFF);
    // Awake for one block after the change, then asleep until the next one.
    m_countdown = getBlockSize();
}

void DSP_zk_DSPFloatScaler::process_countdown(int32_t, int32_t count) {
    process_countdown_step(m_countdown, count);
}
