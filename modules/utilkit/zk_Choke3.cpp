#include "zk_Choke3.h"

#include <array>

#include "common/zk_pins.h"

namespace {

using namespace zk_choke3;

constexpr float kOnLevel = 10.0f;
constexpr float kOffLevel = 0.0f;
constexpr int32_t kLongestPhase = INT32_MAX;

// Phase length in samples: the exact product of period and rate, truncated toward zero.
// A negative product would schedule into the past and a NaN one has no length: both
// count as 0. One beyond the 32-bit range gives the longest phase rather than an
// undefined conversion.
int32_t phaseSamples(float period, float sample_rate) {
    const double samples = static_cast<double>(period) * sample_rate;
    if (!(samples > 0.0)) {
        return 0;
    }
    if (samples >= kLongestPhase) {
        return kLongestPhase;
    }
    return static_cast<int32_t>(samples);
}

}  // namespace

bool DSP_zk_Choke3::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
    // No pin has flags or an enumeration list; every pin is bound to a member.
    static constexpr auto kPins =
        px_pin_table(px_pin<DT_FLOAT, &DSP_zk_Choke3::m_output>({"Float", DR_OUT}),  // 0
                     px_pin<DT_FLOAT, &DSP_zk_Choke3::m_on_period>(
                         {"On Period (S)", DR_IN, kPxNoFlags, "5"}),  // 1
                     px_pin<DT_FLOAT, &DSP_zk_Choke3::m_off_period>(
                         {"Off Period (S)", DR_IN, kPxNoFlags, "1"}));  // 2
    static_assert(kPins.size() == kPinCount);
    return px_describe_pin(kPins, *this, index, properties);
}

template <auto Next>
void DSP_zk_Choke3::beginPhase(float level, float period) {
    // Nothing is processed between phase changes.
    CallHost(HOST_SLEEP);
    m_output = level;
    getPin(kFloat)->TransmitStatusChange(SampleClock(), ST_ONE_OFF);
    // The period is read now: a later change applies from the next phase of its kind.
    const auto length = static_cast<uint32_t>(phaseSamples(period, getSampleRate()));
    RunDelayed<Next>(SampleClock() + length);
}

void DSP_zk_Choke3::on_phase() { beginPhase<&DSP_zk_Choke3::off_phase>(kOnLevel, m_on_period); }

void DSP_zk_Choke3::off_phase() { beginPhase<&DSP_zk_Choke3::on_phase>(kOffLevel, m_off_period); }

void DSP_zk_Choke3::open() noexcept {
    setSubProcess<&PXModule_base::process_sleep>();
    PXModule_base::open();
    on_phase();
}
