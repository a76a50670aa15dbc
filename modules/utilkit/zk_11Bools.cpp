#include "zk_11Bools.h"

#include <array>
#include <cmath>

#include "PXGUI_Pin.h"
#include "common/zk_pins.h"

namespace {

using namespace zk_eleven_bools;

// ---- Pin table ------------------------------------------------------------------
// Every pin is GUI-only (IO_UI_COMMUNICATION); the Bool pins carry IO_HOST_FLAG_4 as
// well. No bound member, default text or enumeration list.

constexpr int32_t kBoolFlags = kZkPanelPin | IO_HOST_FLAG_4;
constexpr const char* kBool = "Bool";

constexpr auto kPins =
    px_pin_table(px_pin<DT_FLOAT>({"Animation Position", DR_OUT, kZkPanelPin}),  // 0
                 px_pin<DT_FLOAT>({"INDEX", DR_IN, kZkPanelPin}),                // 1
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 2
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 3
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 4
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 5
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 6
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 7
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 8
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 9
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 10
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}),                    // 11
                 px_pin<DT_BOOL>({kBool, DR_IN, kBoolFlags}));                   // 12
static_assert(kPins.size() == kPinCount);

// The host state above which the module acts (it acts only when the answer is > 2).
constexpr intptr_t kLowestActiveHostState = 3;

// The step reported for a position that is not a number.
constexpr int32_t kNaNStep = -1;

// The step of a position: x × 10 + 0.5 in double precision, truncated toward zero.
int32_t stepOfPosition(float x) {
    // In double precision: a float times 10 plus 0.5 is exact there.
    const double sum = static_cast<double>(x) * 10.0 + 0.5;
    // Where the conversion would have no defined result (NaN, or outside the 32-bit
    // signed range after truncation): NaN reports step -1 and so selects no Bool pin,
    // like any position below -0.15; out-of-range sums saturate to INT32_MAX or
    // INT32_MIN, so a huge position still reports a huge step of its own sign.
    // Truncation is defined for -2^31 - 1 < sum < 2^31.
    constexpr double kUpper = 2147483648.0;   // 2^31
    constexpr double kLower = -2147483649.0;  // -2^31 - 1
    if (std::isnan(sum)) {
        return kNaNStep;
    }
    if (sum >= kUpper) {
        return INT32_MAX;
    }
    if (sum <= kLower) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(sum);  // truncation toward zero
}

}  // namespace

// ---- Audio side -------------------------------------------------------------------

bool DSP_zk_11Bools::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
    return px_describe_pin(kPins, *this, index, properties);
}

// ---- GUI side ---------------------------------------------------------------------

void GUI_zk_11Bools::Initialise(bool flag) noexcept {
    SetIdle(false);
    PXGUI_base::Initialise(flag);
    m_first_change_seen = 0;
}

bool GUI_zk_11Bools::OnIdle() noexcept { return true; }

void GUI_zk_11Bools::OnGuiPinValueChange(PxGuiPin* pin) noexcept {
    // The first notification after Initialise is swallowed whole, without host calls.
    if (m_first_change_seen != 1) {
        m_first_change_seen = 1;
        return;
    }
    if (CallHost(GUIHOST_GET_HOST_STATE, 0, 0, nullptr, 0.0f) < kLowestActiveHostState) {
        return;
    }
    // Only the position acts; the module's own writes to INDEX and the Bools end here.
    if (pin->getIndex() != kPosition) {
        return;
    }
    const int32_t step = stepOfPosition(getPin(kPosition)->getValueFloat());
    getPin(kIndex)->setValueFloat(static_cast<float>(step));
    for (int32_t k = 0; k < kSteps; ++k) {
        getPin(kFirstBool + k)->setValueInt(k == step ? 1 : 0);
    }
}
