#include "zk_GStop.h"

#include <array>

#include "PXGUI_Pin.h"
#include "px_clock.h"

namespace {

using namespace zk_gstop;

// ---- Pin table ------------------------------------------------------------------
// Every pin is GUI-only (IO_UI_COMMUNICATION and nothing else), unbound, without
// default text or enumeration list.
struct PinRow {
    const char* name;
    EDirection direction;
    EPlugDataType datatype;
};

constexpr int32_t kGuiOnly = IO_UI_COMMUNICATION;

constexpr std::array<PinRow, kPinCount> kPins{{
    {"Animation Position", DR_IN, DT_FLOAT},  // 0
    {"Bool", DR_OUT, DT_BOOL},                // 1
    {"Stop (s)", DR_IN, DT_INT},              // 2
    {"Count", DR_IN, DT_INT},                 // 3
}};

constexpr int32_t kMillisPerSecond = 1000;
constexpr float kPositionCounting = 0.0f;
constexpr float kPositionExpired = 1.0f;
constexpr int32_t kCounting = 0;
constexpr int32_t kExpired = 1;

}  // namespace

// ---- Audio side -------------------------------------------------------------------

void DSP_zk_GStop::open() {
    // All the work is on the GUI side: the audio side asks to sleep at every call.
    setSubProcess<&PXModule_base::process_sleep>();
    PXModule_base::open();
}

bool DSP_zk_GStop::getPinProperties(int32_t index, PXPinProperties* properties) {
    // Compared unsigned, so negative indexes are rejected too.
    if (static_cast<uint32_t>(index) >= kPins.size()) {
        return false;
    }
    // Only the fields the table describes are written; the others stay as they are.
    const PinRow& row = kPins[static_cast<size_t>(index)];
    properties->name = row.name;
    properties->direction = row.direction;
    properties->datatype = row.datatype;
    properties->flags = kGuiOnly;
    return true;
}

// ---- GUI side ---------------------------------------------------------------------

GUI_zk_GStop::~GUI_zk_GStop() { SetIdle(false); }

void GUI_zk_GStop::Initialise(bool flag) {
    restart();
    PXGUI_base::Initialise(flag);
}

void GUI_zk_GStop::writeOutputs(float position, int32_t expired) {
    m_busy = 1;
    getPin(kPosition)->setValueFloat(position);
    getPin(kBool)->setValueInt(expired);
    m_busy = 0;
}

void GUI_zk_GStop::restart() {
    const int32_t now = px::px_clock();
    const int32_t stop_seconds = getPin(kStop)->getValueInt();
    // A time-out beyond the 32-bit range of milliseconds wraps around; it is not undefined.
    m_deadline = px::clock_add(now, px::clock_mul(stop_seconds, kMillisPerSecond));
    writeOutputs(kPositionCounting, kCounting);
    SetIdle(true);
}

bool GUI_zk_GStop::OnIdle() {
    // The time left is a wrapped difference, so a deadline past the clock's wrap-around
    // is still the full time-out away.
    const int32_t left = px::clock_sub(m_deadline, px::px_clock());
    getPin(kSecondsLeft)->setValueInt(left / kMillisPerSecond);
    // Up once the clock is strictly later than the deadline.
    if (left < 0) {
        writeOutputs(kPositionExpired, kExpired);
        SetIdle(false);
    }
    return true;
}

void GUI_zk_GStop::OnGuiPinValueChange(PxGuiPin* pin) {
    switch (pin->getIndex()) {
    case kPosition:
        // The host also notifies the module's own writes, from inside them.
        if (m_busy == 0) {
            restart();
        }
        return;
    case kStop:
        restart();
        return;
    default:
        return;  // the module's own writes to "Count" start nothing
    }
}
