/*
 * Binds the audio buffers and the ten curve coordinates to pins and runs the shaping kernel over
 * each stretch of samples. Point values arrive in m_x and m_y, updateSegments derives m_dx and
 * m_dy from them, and process_shape passes all four to the kernel. The status of INPUT selects
 * between continuous shaping and shaping with a countdown, which both go through process_shape.
 */
#include "zk_4Shaping.h"

#include "common/zk_pins.h"

namespace {

using namespace zk_4shaping;

}  // namespace

// ---- Pins -------------------------------------------------------------------------

bool DSP_zk_4Shaping::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
    // No pin has flags or an enumeration list; every pin is bound to a member.
    static constexpr auto kPins = px_pin_table(
        px_pin<DT_FSAMPLE, &DSP_zk_4Shaping::m_input>({"INPUT", DR_IN, kPxNoFlags, "0"}),  // 0
        px_pin<DT_FSAMPLE, &DSP_zk_4Shaping::m_output>({"OUTPUT", DR_OUT}),                // 1
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_x, 0>({"X1", DR_IN, kPxNoFlags, "-60"}),      // 2
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_x, 1>({"X2", DR_IN, kPxNoFlags, "-45"}),      // 3
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_x, 2>({"X3", DR_IN, kPxNoFlags, "-30"}),      // 4
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_x, 3>({"X4", DR_IN, kPxNoFlags, "-15"}),      // 5
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_x, 4>({"X5", DR_IN, kPxNoFlags, "0"}),        // 6
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_y, 0>({"Y1", DR_IN, kPxNoFlags, "-60"}),      // 7
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_y, 1>({"Y2", DR_IN, kPxNoFlags, "-45"}),      // 8
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_y, 2>({"Y3", DR_IN, kPxNoFlags, "-30"}),      // 9
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_y, 3>({"Y4", DR_IN, kPxNoFlags, "-15"}),      // 10
        px_pin<DT_FLOAT, &DSP_zk_4Shaping::m_y, 4>({"Y5", DR_IN, kPxNoFlags, "0"}));       // 11
    // Checks only the length: the rows must also stay in the order of the Pin enum.
    static_assert(kPins.size() == kPinCount);
    return px_describe_pin(kPins, *this, index, properties);
}

// ---- Shaping ----------------------------------------------------------------------

void DSP_zk_4Shaping::updateSegments() {
    // Two equal X values give a width of 0, which makeCurve replaces for the last segment; earlier
    // zero-width ranges hold no t.
    for (size_t k = 0; k < kSegments; ++k) {
        m_dx[k] = m_x[k + 1] - m_x[k];
        m_dy[k] = m_y[k + 1] - m_y[k];
    }
}

// ---- Processing -------------------------------------------------------------------

void DSP_zk_4Shaping::process_shape(int32_t start, int32_t count) {
    // A change of any point takes effect from the next processing call.
    updateSegments();
    // With default points but Y3 = -20, an input of -2.25 gives t = -22.5, then 7.5 / 15 x 5 - 20
    // = -17.5, and the output is -1.75 + 2.25 = 0.5.
    kKernel(shaping::makeCurve(m_x, m_y, m_dx, m_dy), m_input + start, m_output + start, count);
}

void DSP_zk_4Shaping::process_countdown(int32_t start, int32_t count) {
    process_shape(start, count);
    process_countdown_step(m_countdown, count);
}

void DSP_zk_4Shaping::open() noexcept {
    updateSegments();
    setSubProcess<&DSP_zk_4Shaping::process_shape>();
    PXModule_base::open();
    getPin(kOutput)->TransmitStatusChange(SampleClock(), ST_RUN);
}

void DSP_zk_4Shaping::OnPlugStateChange(PXPin*) noexcept {
    // Whichever input changed, INPUT decides: a constant INPUT (or a new point while it
    // is constant) fills one more block and then lets the module sleep.
    const state_type input_state = getPin(kInput)->getStatus();
    updateSegments();
    switch (input_state) {
    case ST_STOP:
    case ST_ONE_OFF:
        // Restarts at a whole block on every such change, so a point moved during a countdown
        // still gets a full block.
        m_countdown = getBlockSize();
        getPin(kOutput)->TransmitStatusChange(SampleClock(), ST_ONE_OFF);
        setSubProcess<&DSP_zk_4Shaping::process_countdown>();
        break;
    case ST_RUN:
        getPin(kOutput)->TransmitStatusChange(SampleClock(), ST_RUN);
        setSubProcess<&DSP_zk_4Shaping::process_shape>();
        break;
    // Any other status keeps the current process function and countdown.
    default:
        break;
    }
}
