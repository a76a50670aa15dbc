#include "zk_4Shaping.h"

namespace {

using namespace zk_4shaping;

// ---- Pin table ------------------------------------------------------------------
// No pin has flags or an enumeration list; every pin is bound to a member.
struct PinRow {
    const char* name;
    EDirection direction;
    EPlugDataType datatype;
    const char* default_text;  // written only when not null
};

constexpr std::array<PinRow, kPinCount> kPins{{
    {"INPUT", DR_IN, DT_FSAMPLE, "0"},        // 0
    {"OUTPUT", DR_OUT, DT_FSAMPLE, nullptr},  // 1
    {"X1", DR_IN, DT_FLOAT, "-60"},           // 2
    {"X2", DR_IN, DT_FLOAT, "-45"},           // 3
    {"X3", DR_IN, DT_FLOAT, "-30"},           // 4
    {"X4", DR_IN, DT_FLOAT, "-15"},           // 5
    {"X5", DR_IN, DT_FLOAT, "0"},             // 6
    {"Y1", DR_IN, DT_FLOAT, "-60"},           // 7
    {"Y2", DR_IN, DT_FLOAT, "-45"},           // 8
    {"Y3", DR_IN, DT_FLOAT, "-30"},           // 9
    {"Y4", DR_IN, DT_FLOAT, "-15"},           // 10
    {"Y5", DR_IN, DT_FLOAT, "0"},             // 11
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
    // Compared unsigned, so negative indexes are rejected too.
    if (static_cast<uint32_t>(index) >= kPins.size()) {
        return false;
    }
    // Only the fields the table describes are written; the others stay as they are.
    const PinRow& row = kPins[static_cast<size_t>(index)];
    properties->variable_ptr = pinMember(index);
    properties->name = row.name;
    properties->direction = row.direction;
    properties->datatype = row.datatype;
    if (row.default_text != nullptr) {
        properties->default_text = row.default_text;
    }
    return true;
}

// ---- Shaping ----------------------------------------------------------------------

void DSP_zk_4Shaping::updateSegments() {
    for (size_t k = 0; k < kSegments; ++k) {
        m_dx[k] = m_x[k + 1] - m_x[k];
        m_dy[k] = m_y[k + 1] - m_y[k];
    }
}

double DSP_zk_4Shaping::segmentValue(size_t k, double t) const {
    // Divided by the width first, then multiplied by the height.
    return (t - m_x[k]) / m_dx[k] * m_dy[k] + m_y[k];
}

float DSP_zk_4Shaping::shapeSample(float r) const {
    const double t = r * kCurveScale;
    double a = t;
    // The ranges are tested one after the other: with points out of order the last
    // range that holds t decides, and outside all of them the sample passes unshaped.
    for (size_t k = 0; k + 1 < kSegments; ++k) {
        if (m_x[k] <= t && t < m_x[k + 1]) {
            a = segmentValue(k, t);
        }
    }
    // The last range includes its upper end. Only this segment can be reached at zero
    // width (t equal to both its ends), where the formula would give 0/0: the start of
    // the segment stands in, so no NaN reaches the output.
    constexpr size_t kLast = kSegments - 1;
    if (m_x[kLast] <= t && t <= m_x[kLast + 1]) {
        a = m_dx[kLast] == 0.0f ? m_y[kLast] : segmentValue(kLast, t);
    }
    return static_cast<float>(a / kCurveScale - r);
}

// ---- Processing -------------------------------------------------------------------

void DSP_zk_4Shaping::process_shape(int32_t start, int32_t count) {
    // A change of any point takes effect from the next processing call.
    updateSegments();
    const float* input = m_input + start;
    float* output = m_output + start;
    for (int32_t p = 0; p < count; ++p) {
        output[p] = shapeSample(input[p]);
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
