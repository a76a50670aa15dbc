#include "zk_4Shaping.h"

#include "common/zk_pin_table.h"

namespace {

using namespace zk_4shaping;

// ---- Pin table ------------------------------------------------------------------
// No pin has flags or an enumeration list; every pin is bound to a member.
constexpr std::array<ZkPinRow, kPinCount> kPins{{
    {"INPUT", DR_IN, DT_FSAMPLE, kZkNoFlags, "0"},  // 0
    {"OUTPUT", DR_OUT, DT_FSAMPLE},                 // 1
    {"X1", DR_IN, DT_FLOAT, kZkNoFlags, "-60"},     // 2
    {"X2", DR_IN, DT_FLOAT, kZkNoFlags, "-45"},     // 3
    {"X3", DR_IN, DT_FLOAT, kZkNoFlags, "-30"},     // 4
    {"X4", DR_IN, DT_FLOAT, kZkNoFlags, "-15"},     // 5
    {"X5", DR_IN, DT_FLOAT, kZkNoFlags, "0"},       // 6
    {"Y1", DR_IN, DT_FLOAT, kZkNoFlags, "-60"},     // 7
    {"Y2", DR_IN, DT_FLOAT, kZkNoFlags, "-45"},     // 8
    {"Y3", DR_IN, DT_FLOAT, kZkNoFlags, "-30"},     // 9
    {"Y4", DR_IN, DT_FLOAT, kZkNoFlags, "-15"},     // 10
    {"Y5", DR_IN, DT_FLOAT, kZkNoFlags, "0"},       // 11
}};

}  // namespace

// ---- Pins -------------------------------------------------------------------------

void* DSP_zk_4Shaping::pinMember(int32_t index) {
    if (index == kInput) {
        return &m_input;
    }
    if (index == kOutput) {
        return &m_output;
    }
    if (index < kY1) {
        return &m_x[static_cast<size_t>(index - kX1)];
    }
    return &m_y[static_cast<size_t>(index - kY1)];
}

bool DSP_zk_4Shaping::getPinProperties(int32_t index, PXPinProperties* properties) {
    return zk_describe_pin(kPins, index, properties,
                           [this](int32_t pin) { return pinMember(pin); });
}

// ---- Shaping ----------------------------------------------------------------------

void DSP_zk_4Shaping::updateSegments() {
    for (size_t k = 0; k < kSegments; ++k) {
        m_dx[k] = m_x[k + 1] - m_x[k];
        m_dy[k] = m_y[k + 1] - m_y[k];
    }
}

// ---- Processing -------------------------------------------------------------------

void DSP_zk_4Shaping::process_shape(int32_t start, int32_t count) {
    // A change of any point takes effect from the next processing call.
    updateSegments();
    kKernel(shaping::makeCurve(m_x, m_y, m_dx, m_dy), m_input + start, m_output + start, count);
}

void DSP_zk_4Shaping::process_countdown(int32_t start, int32_t count) {
    process_shape(start, count);
    process_countdown_step(m_countdown, count);
}

void DSP_zk_4Shaping::open() {
    updateSegments();
    setSubProcess<&DSP_zk_4Shaping::process_shape>();
    PXModule_base::open();
    getPin(kOutput)->TransmitStatusChange(SampleClock(), ST_RUN);
}

void DSP_zk_4Shaping::OnPlugStateChange(PXPin*) {
    // Whichever input changed, INPUT decides: a constant INPUT (or a new point while it
    // is constant) fills one more block and then lets the module sleep.
    const state_type input_state = getPin(kInput)->getStatus();
    updateSegments();
    switch (input_state) {
    case ST_STOP:
    case ST_ONE_OFF:
        m_countdown = getBlockSize();
        getPin(kOutput)->TransmitStatusChange(SampleClock(), ST_ONE_OFF);
        setSubProcess<&DSP_zk_4Shaping::process_countdown>();
        break;
    case ST_RUN:
        getPin(kOutput)->TransmitStatusChange(SampleClock(), ST_RUN);
        setSubProcess<&DSP_zk_4Shaping::process_shape>();
        break;
    default:
        break;
    }
}
