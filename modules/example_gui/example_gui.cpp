// A worked example with a GUI side: one module, "ex_Meter", a peak meter with a lamp.
//
// The audio side measures the peak of its input over each block and sends it as the value
// output Level. The GUI side, the module's panel, shows a level it is given (wire Level to
// Shown Level in a patch) as a text, and lights a lamp while the level reaches the
// threshold, keeping it lit for a hold time after the last time it did: a timer on the
// host's idle calls. Read it after the audio-only example (modules/example/example.cpp);
// what that one explains is not repeated here.
//
// Tags in the comments say who calls what and when, as everywhere in the framework:
//   [audio]  the host's audio engine, one call at a time per module object
//   [ui]     the host's user-interface thread, which every GUI object of a plug-in shares
//   [open]   after MOD_OPEN; [before open] before it
#include <array>
#include <cstdint>
#include <cstdio>

#include "PXGUI_Pin.h"
#include "PXGUI_base.h"
#include "PXModuleMain.h"
#include "PXPinTable.h"
#include "px_clock.h"

namespace {

// ---- Pins -------------------------------------------------------------------------
// One table for both sides. Every description is a GUI pin, numbered by its place in the
// table (getPin on the GUI side); only those without IO_UI_COMMUNICATION are audio-side
// pins too, numbered among themselves (getPin on the audio side, stream state events, the
// pin count). Here the audio-side pins come first, so both numberings agree on them.
enum Pin : int32_t {
    kInput = 0,       // audio in
    kLevel = 1,       // value out: the peak of the last block
    kShownLevel = 2,  // panel: the level shown (wired from Level)
    kThreshold = 3,   // panel: the lamp lights at this level and above
    kHoldMs = 4,      // panel: how long the lamp stays lit, in milliseconds
    kLamp = 5,        // panel: the lamp, a bool
    kReadout = 6,     // panel: the shown level as text
    kPinCount = 7,
};

// A pin the GUI side keeps; the audio side has no PXPin for it.
constexpr int32_t kPanel = IO_UI_COMMUNICATION;

// ---- The audio side ------------------------------------------------------------------
class DSP_ex_Meter final : public PXModule_base {
public:
    using PXModule_base::PXModule_base;

    static constexpr const char* kName = "ex_Meter";
    static constexpr const char* kAbout = "Worked example: a peak meter with a panel lamp";

    // [before open] The table of both sides' pins; panel pins bind no member here.
    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override {
        static constexpr auto kPins = px_pin_table(
            px_pin<DT_FSAMPLE, &DSP_ex_Meter::m_input>({"Input", DR_IN, kPxNoFlags, "0"}),
            // The module writes m_level, then sends ST_ONE_OFF on the pin: the host
            // takes the member's value with the state change.
            px_pin<DT_FLOAT, &DSP_ex_Meter::m_level>({"Level", DR_OUT}),
            px_pin<DT_FLOAT>({"Shown Level", DR_IN, kPanel, "0"}),
            px_pin<DT_FLOAT>({"Threshold", DR_IN, kPanel, "0.5"}),
            px_pin<DT_INT>({"Hold (ms)", DR_IN, kPanel, "500"}),
            px_pin<DT_BOOL>({"Lamp", DR_OUT, kPanel}),
            px_pin<DT_TEXT>({"Readout", DR_OUT, kPanel}));
        static_assert(kPins.size() == kPinCount);
        return px_describe_pin(kPins, *this, index, properties);
    }

    // [audio] MOD_OPEN. Level starts at 0, and says so, so that what it feeds starts there.
    void open() noexcept override {
        PXModule_base::open();
        getPin(kLevel)->TransmitStatusChange(SampleClock(), ST_ONE_OFF);
        setSubProcess<&DSP_ex_Meter::process_run>();
    }

    // [audio, open] While Input streams, every block is measured. A constant input is
    // measured for two more blocks (the one under way and a whole one of the constant),
    // then the module sleeps: its level cannot change until the input does.
    void OnPlugStateChange(PXPin*) noexcept override {
        if (getPin(kInput)->getStatus() == ST_RUN) {
            setSubProcess<&DSP_ex_Meter::process_run>();
        } else {
            m_countdown = 2 * getBlockSize();
            setSubProcess<&DSP_ex_Meter::process_countdown>();
        }
    }

private:
    // [audio, open] The peak of the block so far; at the block's last sample it becomes
    // Level, sent only when it changed.
    void process_run(int32_t start, int32_t count) {
        if (start == 0) {
            m_peak = 0.0f;
        }
        const float* in = m_input + start;
        for (int32_t i = 0; i < count; ++i) {
            const float magnitude = in[i] < 0.0f ? -in[i] : in[i];
            m_peak = magnitude > m_peak ? magnitude : m_peak;
        }
        if (start + count == getBlockSize() && m_peak != m_level) {
            m_level = m_peak;
            getPin(kLevel)->TransmitStatusChange(SampleClock() + static_cast<uint32_t>(count - 1),
                                                 ST_ONE_OFF);
        }
    }

    void process_countdown(int32_t start, int32_t count) {
        process_run(start, count);
        process_countdown_step(m_countdown, count);
    }

    float* m_input = nullptr;
    float m_level = 0.0f;
    float m_peak = 0.0f;
    int32_t m_countdown = 0;
};

// ---- The GUI side --------------------------------------------------------------------
// The host keeps the GUI pins' values; the object reads and writes them through getPin(n),
// an accessor that the next getPin call re-aims, so each is used at once. A bool reads as
// the integer 0 or 1 (getValueInt), a float as getValueFloat, a text as getValueText.
class GUI_ex_Meter final : public PXGUI_base {
public:
    using PXGUI_base::PXGUI_base;
    // [ui, from GUI_CLOSE] A timer must not outlive its object.
    ~GUI_ex_Meter() override { SetIdle(false); }

    // [ui, from GUI_INITIALISE] Shows the level the host holds.
    void Initialise(bool flag) noexcept override {
        PXGUI_base::Initialise(flag);
        show();
    }

    // [ui, from GUI_PIN_VALUE_CHANGE] Every change, the object's own writes included,
    // comes here: only the level and the threshold change what is shown.
    void OnGuiPinValueChange(PxGuiPin* pin) noexcept override {
        const int32_t index = pin->getIndex();
        if (index == kShownLevel || index == kThreshold) {
            show();
        }
    }

    // [ui, from GUI_IDLE, while idle is on] The lamp's timer: it goes out once the hold
    // time has passed since the level last reached the threshold, and the timer stops.
    bool OnIdle() noexcept override {
        const int32_t hold_ms = getPin(kHoldMs)->getValueInt();
        // Clock readings wrap around: compared through their difference, never directly.
        if (px::clock_sub(px::px_clock(), m_lit_at) > hold_ms) {
            getPin(kLamp)->setValueInt(0);
            SetIdle(false);
        }
        return true;
    }

private:
    void show() {
        const float level = getPin(kShownLevel)->getValueFloat();
        char text[kReadoutSize];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(level));
        getPin(kReadout)->setValueText(text);
        if (level >= getPin(kThreshold)->getValueFloat()) {
            m_lit_at = px::px_clock();
            if (getPin(kLamp)->getValueInt() == 0) {
                getPin(kLamp)->setValueInt(1);
            }
            SetIdle(true);
        }
    }

    static constexpr size_t kReadoutSize = 32;
    int32_t m_lit_at = 0;  // clock milliseconds when the level last reached the threshold
};

// ---- Registry -------------------------------------------------------------------------
// The last field makes the GUI side (kind 2).
constexpr std::array<PXModuleRow, 1> kRows{{
    {DSP_ex_Meter::kName, DSP_ex_Meter::kName, DSP_ex_Meter::kAbout, false, 0, 0,
     &px_make_audio<DSP_ex_Meter>, &px_make_gui<GUI_ex_Meter>},
}};

}  // namespace

PX_MODULE_MAIN(kRows)
