// The mid/side matrix module shared by matrixdec and matrixenc.
//
// Two audio inputs, two audio outputs, one pass per block. The plug-ins differ
// only in their pin names and in the per-sample arithmetic, given by Traits:
//   Traits::kPinNames            four names, pins 0 to 3
//   Traits::Op                   the per-position arithmetic (MidSideOps.h), run
//                                by the widest pass of MidSideKernels.h that the
//                                processor supports.
#pragma once

#include <array>
#include <cstdint>

#include "MidSideKernels.h"
#include "PXModule_base.h"
#include "PXPinTable.h"

template <typename Traits>
class MatrixModule : public PXModule_base {
public:
    using PXModule_base::PXModule_base;

    void open() noexcept override {
        PXModule_base::open();
        setSubProcess(kRoutines.streaming);
    }

    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override {
        static constexpr auto kPins = px_pin_table(
            px_pin<DT_FSAMPLE, &MatrixModule::m_input1>(
                {Traits::kPinNames[0], DR_IN, kPxNoFlags, kInputDefault}),
            px_pin<DT_FSAMPLE, &MatrixModule::m_input2>(
                {Traits::kPinNames[1], DR_IN, kPxNoFlags, kInputDefault}),
            px_pin<DT_FSAMPLE, &MatrixModule::m_output1>({Traits::kPinNames[2], DR_OUT}),
            px_pin<DT_FSAMPLE, &MatrixModule::m_output2>({Traits::kPinNames[3], DR_OUT}));
        return px_describe_pin(kPins, *this, index, properties);
    }

    void OnPlugStateChange(PXPin*) noexcept override {
        const state_type a = getPin(0)->getStatus();
        const state_type b = getPin(1)->getStatus();
        state_type state = a > b ? a : b;
        // A constant 0.0 on either input makes the result change once and stay.
        // -0.0 compares equal to 0.0; NaN never does.
        if (a <= ST_ONE_OFF && getPin(0)->getValue() == 0.0f) {
            state = ST_ONE_OFF;
        }
        if (b <= ST_ONE_OFF && getPin(1)->getValue() == 0.0f) {
            state = ST_ONE_OFF;
        }
        getPin(2)->TransmitStatusChange(SampleClock(), state);
        getPin(3)->TransmitStatusChange(SampleClock(), state);
        if (state > ST_ONE_OFF) {
            setSubProcess(kRoutines.streaming);
        } else {
            m_countdown = getBlockSize();
            setSubProcess(kRoutines.counting);
        }
    }

    // The pass is a template argument, not a pointer read at each call: the host's call
    // through the record then reaches it without a second indirect jump, which at 16
    // samples a call costs as much as the samples do.
    template <midside::Kernel kPass>
    void sub_process(int32_t start, int32_t count) {
        if (count <= 0) {
            return;
        }
        kPass(m_input1 + start, m_input2 + start, m_output1 + start, m_output2 + start, count);
    }

    // Fills one more block with the now constant result, then sleeps.
    template <midside::Kernel kPass>
    void sub_process_static(int32_t start, int32_t count) {
        sub_process<kPass>(start, count);
        process_countdown_step(m_countdown, count);
    }

private:
    struct Routines {
        process_delegate streaming;
        process_delegate counting;  // the result is constant: one more block, then sleep
    };

    template <midside::Kernel kPass>
    static Routines routinesOf() {
        return {process_delegate::of<&MatrixModule::sub_process<kPass>>(),
                process_delegate::of<&MatrixModule::sub_process_static<kPass>>()};
    }

    static Routines widestRoutines() {
        using Op = typename Traits::Op;
        const midside::Kernel widest = midside::widestKernel<Op>();
        if (widest == &midside::processAvx512<Op>) {
            return routinesOf<&midside::processAvx512<Op>>();
        }
        if (widest == &midside::processAvx2<Op>) {
            return routinesOf<&midside::processAvx2<Op>>();
        }
        return routinesOf<&midside::processSse2<Op>>();
    }

    // Chosen once, when the library loads.
    static inline const Routines kRoutines = widestRoutines();

    static constexpr const char* kInputDefault = "0";

    float* m_input1 = nullptr;
    float* m_input2 = nullptr;
    float* m_output1 = nullptr;
    float* m_output2 = nullptr;
    int32_t m_countdown = 0;
};
