// A worked example of a plug-in: one module, "ex_Gain", with Output = Input x Gain.
//
// Read it from top to bottom; it shows everything a module needs and nothing more. The
// project's real plug-ins split the same pieces over a registry file and one source
// pair per module (docs/framework.md has the checklist); here they share one file so
// that the whole story fits on one page.
//
// Tags in the comments say who calls what and when, as everywhere in the framework:
//   [audio]  the host's audio engine, one call at a time per module object
//   [open]   after MOD_OPEN; [before open] before it

// The framework: PXModule_base (the audio side's base class), the records and codes,
// PX_MODULE_MAIN, which turns a registry table into the two exported entry points, and
// the typed pin table (px_pin_table).
#include <array>
#include <cstdint>

#include "PXModuleMain.h"
#include "PXPinTable.h"

namespace {

// ---- Pins -------------------------------------------------------------------------
// The pins in the order the host numbers them. The numbers are the indexes of
// MOD_GET_PIN_PROPERTIES and, since every pin here gets an audio-side PXPin, also the
// pin numbers of getPin(), of stream state events and of the host's pin count.
enum Pin : int32_t {
    kInput = 0,   // audio in
    kGain = 1,    // a value: the factor
    kOutput = 2,  // audio out
    kPinCount = 3,
};

// ---- The module ----------------------------------------------------------------------
// Audio-side classes derive from PXModule_base and override only what they need. This
// one describes its pins, chooses a processing routine in open(), and changes routine
// when its input's stream state changes. Everything else (the record the host holds,
// the request dispatcher, pin binding, events) is the base class's work.
class DSP_ex_Gain final : public PXModule_base {
public:
    // The host callback and the host's pointer go to the base class unchanged.
    using PXModule_base::PXModule_base;

    // The texts of the registry row; constants of the library, as the host expects.
    static constexpr const char* kName = "ex_Gain";
    static constexpr const char* kAbout = "Worked example: Output = Input x Gain";

    // [before open] Describes pin `index` into a record the host (or the base class)
    // has cleared, and answers true; answers false, touching nothing, for every index
    // that is not a pin (negative ones included). The table says, pin by pin in the
    // order of the enum above, what the host sees (name, direction, data type, then
    // flags, default text and choices where given) and which member the pin binds.
    // The member's type must match the data type (a DT_FLOAT pin binds a float): a
    // mismatch does not compile.
    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override {
        static constexpr auto kPins = px_pin_table(
            // The host writes the address of this pin's sample buffer into m_input
            // before each processing call.
            px_pin<DT_FSAMPLE, &DSP_ex_Gain::m_input>({"Input", DR_IN, kPxNoFlags, "0"}),
            // The host writes the pin's current value into m_gain, and tells the
            // module of a change with a stream state event on this pin (ST_ONE_OFF).
            px_pin<DT_FLOAT, &DSP_ex_Gain::m_gain>({"Gain", DR_IN, kPxNoFlags, "1"}),
            px_pin<DT_FSAMPLE, &DSP_ex_Gain::m_output>({"Output", DR_OUT}));
        static_assert(kPins.size() == kPinCount);
        return px_describe_pin(kPins, *this, index, properties);
    }

    // [audio] MOD_OPEN. The base open asks the host how many pins there are and binds
    // one PXPin per pin; then the module runs at full rate until it learns otherwise.
    void open() noexcept override {
        PXModule_base::open();
        setSubProcess<&DSP_ex_Gain::process_run>();
    }

    // [audio, open] A stream state arrived on an input (the input, or a new gain).
    // The output streams while the input does; otherwise the product is constant:
    // report it as changed once, fill one more block with it, then sleep until the
    // next state change wakes the module.
    void OnPlugStateChange(PXPin*) noexcept override {
        const bool input_runs = getPin(kInput)->getStatus() == ST_RUN;
        // Report the output's state first, then switch routines: the host must not
        // run the new routine under the old state.
        getPin(kOutput)->TransmitStatusChange(SampleClock(), input_runs ? ST_RUN : ST_ONE_OFF);
        if (input_runs) {
            setSubProcess<&DSP_ex_Gain::process_run>();
        } else {
            m_countdown = getBlockSize();
            setSubProcess<&DSP_ex_Gain::process_countdown>();
        }
    }

private:
    // ---- Processing routines ---------------------------------------------------------
    // [audio, open] The host calls the current routine directly, for `count` samples
    // from `start` in every buffer. Routines are plain members of the module's own
    // class; setSubProcess() switches between them (sending nothing when unchanged).

    // Full rate. Each sample is read before it is written, so the host may give the
    // output the input's buffer.
    void process_run(int32_t start, int32_t count) {
        const float* in = m_input + start;
        float* out = m_output + start;
        const float gain = m_gain;
        for (int32_t i = 0; i < count; ++i) {
            out[i] = in[i] * gain;
        }
    }

    // The same, counting down one block; then HOST_SLEEP (the base class's helper).
    void process_countdown(int32_t start, int32_t count) {
        process_run(start, count);
        process_countdown_step(m_countdown, count);
    }

    // ---- Members the host writes (bound by the pin table) ---------------------------
    float* m_input = nullptr;
    float m_gain = 0.0f;
    float* m_output = nullptr;
    // Samples still to produce before the module sleeps.
    int32_t m_countdown = 0;
};

// ---- Registry -------------------------------------------------------------------------
// One row per module, in the order the host finds them (index 0, 1, ...): name, id,
// about text, whether flags and flags2 are written (and their values), then how to
// make the audio side (kind 1) and the GUI side (kind 2, none here).
constexpr std::array<PXModuleRow, 1> kRows{{
    {DSP_ex_Gain::kName, DSP_ex_Gain::kName, DSP_ex_Gain::kAbout, false, 0, 0,
     &px_make_audio<DSP_ex_Gain>, nullptr},
}};

}  // namespace

// The two exported entry points, getModuleProperties and makeModule, over kRows.
PX_MODULE_MAIN(kRows)
