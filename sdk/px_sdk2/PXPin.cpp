/*
 * Carries stream states, MIDI and samples between a module and the host, with requests going out
 * through the module's CallHost. Init must come first, because the other methods use the module it
 * stores. States from the host enter at OnStatusUpdate, which passes the pin to the module's
 * OnPlugStateChange.
 */
#include "PXPin.h"

#include "PXModule_base.h"
#include "px_check.h"

namespace {
// Used only by builds with checks.
[[maybe_unused]] constexpr const char* kSource = "PXPin";
}  // namespace

void PXPin::Init(PXModule_base* module, int32_t pin_number, int32_t datatype, void* variable_ptr) {
    m_module = module;
    m_index = pin_number;
    m_datatype = datatype;
    m_variable_ptr = variable_ptr;
    m_status = ST_STOP;
    m_own_value = OwnValue{};
    // A bound member keeps its present value, and no buffer is requested here even for DT_FSAMPLE.
    if (variable_ptr != nullptr) {
        return;
    }
    switch (datatype) {
    case DT_ENUM:
        m_own_value.enum_value = 0;
        break;
    case DT_BOOL:
        m_own_value.bool_value = false;
        break;
    case DT_FLOAT:
        m_own_value.float_value = 0.0f;
        break;
    case DT_INT:
        m_own_value.int_value = 0;
        break;
    case DT_FSAMPLE:
        m_own_value.buffer =
            reinterpret_cast<float*>(m_module->CallHost(HOST_GET_PIN_BUFFER, m_index));
        break;
    default:
        return;  // no own storage for other types
    }
    // Points into this object, so the pin must stay at its address while bound.
    m_variable_ptr = &m_own_value;
}

bool PXPin::IsConnected() { return m_module->CallHost(HOST_IS_PIN_CONNECTED, m_index) != 0; }

void PXPin::TransmitStatusChange(uint32_t time_stamp, state_type new_state) {
    // The time stamp travels as the pointer argument's numeric value, not as an address to read.
    m_module->CallHost(HOST_SET_PIN_STATUS, m_index, new_state,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(time_stamp)));
}

void PXPin::TransmitMIDI(uint32_t time_stamp, uint32_t message) {
    PX_CHECK(kSource, time_stamp >= m_module->SampleClock(),
             "sampleclock >= m_module->SampleClock()");
    m_module->CallHost(HOST_MIDI_OUT, m_index, static_cast<int32_t>(message),
                       reinterpret_cast<void*>(static_cast<uintptr_t>(time_stamp)));
}

void PXPin::OnStatusUpdate(state_type new_state) {
    m_status = new_state;
    m_module->OnPlugStateChange(this);
    // A one-off change is constant from now on.
    if (new_state == ST_ONE_OFF) {
        m_status = ST_STOP;
    }
}

float PXPin::getValue() {
    PX_CHECK(kSource, m_datatype == DT_FSAMPLE, "m_datatype == DT_FSAMPLE");
    // Any other pin holds no buffer address: reading through it would be undefined.
    if (m_datatype != DT_FSAMPLE) {
        return 0.0f;
    }
    const auto block_start =
        static_cast<uint32_t>(m_module->CallHost(HOST_GET_BLOCK_START_CLOCK, m_index));
    // Unsigned subtraction survives clock wrap-around: block start 4294967290 and clock 4 give
    // offset 10.
    const uint32_t offset = m_module->SampleClock() - block_start;
    // m_variable_ptr holds the address of a float*, either the module's member or
    // m_own_value.buffer, hence the extra dereference.
    const float* buffer = *static_cast<float* const*>(m_variable_ptr);
    return buffer[offset];
}
