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

// A signal value of 1.0 is 10 on the curve's axes.
constexpr double kCurveScale = 10.0;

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

DSP_zk_4Shaping::Curve DSP_zk_4Shaping::curve() const {
    Curve c;
    for (size_t k = 0; k < kPoints; ++k) {
        c.x[k] = m_x[k];
    }
    for (size_t k = 0; k < kSegments; ++k) {
        c.formulas[k] = {m_x[k], m_dx[k], m_dy[k], m_y[k]};
    }
    // Only the last segment can be chosen at zero width (t equal to both its ends), where
    // its formula would give 0/0: the start of the segment stands in, so no NaN reaches the
    // output. t - start is +0.0 there, and +0.0 / 1 x -0.0 + Y4 is Y4 to the bit.
    constexpr size_t kLast = kSegments - 1;
    if (m_dx[kLast] == 0.0f) {
        c.formulas[kLast] = {m_x[kLast], 1.0, -0.0, m_y[kLast]};
    }
    // t - 0.0, / 1, x 1 and + -0.0 each give their operand back, whatever t is.
    c.formulas[kSegments] = {0.0, 1.0, 1.0, -0.0};
    return c;
}

inline float DSP_zk_4Shaping::shapeSample(float r, const Curve& curve) {
    const double t = r * kCurveScale;
    // The four range tests are independent and each one that holds selects its segment, so
    // with points out of order the last range that holds t decides; outside all of them the
    // sample passes unshaped. Selecting by mask lets no branch depend on the signal (noise
    // would defeat the branch predictor), and only the chosen formula is computed.
    size_t chosen = kSegments;
    // Unrolled, one test per segment, so that the selects need no branch either.
#pragma GCC unroll 4
    for (size_t k = 0; k < kSegments; ++k) {
        // The last range includes its upper end.
        const double end = curve.x[k + 1];
        const bool below_end = k + 1 < kSegments ? t < end : t <= end;
        // All ones where the range holds t, else 0.
        const size_t holds = 0 - (static_cast<size_t>(curve.x[k] <= t) & below_end);
        chosen ^= (chosen ^ k) & holds;
    }
    const Formula& f = curve.formulas[chosen];
    // Divided by the width first, then multiplied by the height.
    const double a = (t - f.start) / f.width * f.height + f.base;
    return static_cast<float>(a / kCurveScale - r);
}

// ---- Processing -------------------------------------------------------------------

void DSP_zk_4Shaping::process_shape(int32_t start, int32_t count) {
    // A change of any point takes effect from the next processing call.
    updateSegments();
    const Curve ready = curve();
    const float* input = m_input + start;
    float* output = m_output + start;
    for (int32_t p = 0; p < count; ++p) {
        output[p] = shapeSample(input[p], ready);
    }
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
