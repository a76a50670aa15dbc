// Audio-side pin object: one per audio-side pin, made by PXModule_base::open.
#pragma once

#include <cstdint>

#include "px_codes.h"

class PXModule_base;

class PXPin {
public:
    PXPin() = default;
    virtual ~PXPin() = default;
    PXPin(const PXPin&) = delete;
    PXPin& operator=(const PXPin&) = delete;

    // Binds the pin to a module member, or to its own storage when variable_ptr is null.
    void Init(PXModule_base* module, int32_t pin_number, int32_t datatype, void* variable_ptr);

    PXModule_base* getModule() const { return m_module; }
    state_type getStatus() const { return m_status; }

    bool IsConnected();
    // [audio] Output pins: the stream state from `time_stamp` on.
    void TransmitStatusChange(uint32_t time_stamp, state_type new_state);
    void TransmitMIDI(uint32_t time_stamp, uint32_t message);
    // [audio] Input pins: a stream state arrived from the host.
    void OnStatusUpdate(state_type new_state);
    // [audio] Current sample of a DT_FSAMPLE pin.
    float getValue();

private:
    // Four bytes of value storage for an unbound pin; wide enough for a buffer address.
    union OwnValue {
        int16_t enum_value;
        bool bool_value;
        float float_value;
        int32_t int_value;
        float* buffer;
    };

    void* m_variable_ptr = nullptr;
    PXModule_base* m_module = nullptr;
    int32_t m_index = 0;
    state_type m_status = ST_STOP;
    int32_t m_datatype = 0;
    OwnValue m_own_value{};
};
