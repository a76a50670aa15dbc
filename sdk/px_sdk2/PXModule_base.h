// Base class of every audio-side module.
//
// Owns the record the host holds (PXMod_struct_base2), turns requests that
// arrive through it into virtual calls, and is the module's one way back into
// the host (CallHost). The host reaches the object only through the record.
#pragma once

#include <cstdint>

#include "PXPin.h"
#include "my_delegate.h"
#include "px_codes.h"
#include "px_records.h"

class PXModule_base {
public:
    PXModule_base(PXHostCallback host_callback, void* host_ptr);
    virtual ~PXModule_base();
    PXModule_base(const PXModule_base&) = delete;
    PXModule_base& operator=(const PXModule_base&) = delete;

    // ---- Virtual operations, in the host's slot order ----------------------
    // Tags as in px_codes.h. Every one runs on the host's audio engine, one call at a
    // time per object; "from MOD_..." names the request that reaches it.

    // [open, from event] an input's stream state arrived (EV_PIN_STATUS); during the
    // call the pin reports the new state, ST_ONE_OFF included.
    virtual void OnPlugStateChange(PXPin* pin) noexcept;
    // [any time, from event_entry] an event at its time stamp; the base dispatches
    // EV_PIN_STATUS, EV_MIDI and EV_RUN_DELAYED. Override only to see other kinds too.
    virtual void HandleEvent(PxEvent* e) noexcept;
    // [any time, from dispatch_entry] every MOD_... request; overriding it takes the
    // whole request table over: call the base for the codes not handled.
    virtual intptr_t dispatcher(int32_t code, int32_t index, int32_t value, void* ptr,
                                float opt) noexcept;
    // [before open, from MOD_OPEN] asks the pin count and binds the pins; modules choose
    // their processing routine and call the base, in either order.
    virtual void open() noexcept;
    // [any time, from MOD_CLOSE] just before the object destroys itself.
    virtual void close() noexcept;
    // Never called by the framework.
    virtual void OnInputStatusChange(int32_t pin, state_type state) noexcept;
    // [any time, from MOD_NEW_SAMPLE_RATE / MOD_NEW_BLOCK_SIZE] store the setting.
    virtual void setSampleRate(float sample_rate) noexcept;
    virtual void setBlockSize(int32_t block_size) noexcept;
    // [any time] answer the stored setting; called by module code only.
    virtual float getSampleRate() noexcept;
    virtual int32_t getBlockSize() noexcept;
    // [any time, from MOD_GET_PIN_PROPERTIES and from open] describe pin `index` and
    // answer true, or answer false leaving `properties` alone (index -1 included).
    virtual bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept;
    // Never called by the framework.
    virtual bool getName(char* name) noexcept;
    virtual bool getUniqueId(char* id) noexcept;
    // [any time, from MOD_RESUME] Resume first, then VoiceReset when the index is above 0.
    virtual void Resume() noexcept;
    virtual void VoiceReset(int32_t voice) noexcept;
    // [any time, from event] EV_MIDI: value2 is the event's low 16 bits, signed.
    virtual void OnMidiData(uint32_t time_stamp, uint32_t message, int16_t value2) noexcept;
    // [any time, from MOD_GUI_NOTIFY] note the order: the request's value comes first.
    virtual void OnGuiNotify(int32_t value, int32_t index, void* ptr) noexcept;

    // ---- Host access --------------------------------------------------------
    PXMod_struct_base2* getAeffect() { return &m_record; }
    // Answers 0 without effect when the host gave no callback.
    intptr_t CallHost(int32_t code, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    uint32_t SampleClock();

    // ---- Pins -----------------------------------------------------------------
    // Requires that open() allocated pins and 0 <= index < the pin count (a build with
    // PX_CHECKS reports either broken; without checks nothing is checked).
    PXPin* getPin(int32_t index);
    // Zeroes all of `properties`, then asks getPinProperties.
    bool getPinProperties_clean(int32_t index, PXPinProperties* properties);

    // ---- Events and processing switch ---------------------------------------
    void AddEvent(uint32_t time_stamp, int32_t kind, int32_t value1, int32_t value2, intptr_t data);

    template <auto Routine>
    void RunDelayed(uint32_t time_stamp) {
        AddEvent(time_stamp, EV_RUN_DELAYED, 0, 0,
                 reinterpret_cast<intptr_t>(delayed_delegate::of<Routine>().RawPointer()));
    }

    void setSubProcess(process_delegate routine);
    template <auto Routine>
    void setSubProcess() {
        setSubProcess(process_delegate::of<Routine>());
    }
    process_delegate getSubProcess() const { return m_sub_process; }

    // The routine of a module that has nothing to process.
    void process_idle(int32_t start, int32_t count);
    // The routine of a module whose work is all on the GUI side: asks to sleep at once.
    void process_sleep(int32_t start, int32_t count);
    // Counting step of a routine that sleeps once a block's worth of samples is done:
    // takes `count` from `countdown` and asks to sleep when it is 0 or less.
    void process_countdown_step(int32_t& countdown, int32_t count);

private:
    static intptr_t dispatchEffectClass(PXMod_struct_base2* record, int32_t code, int32_t index,
                                        int32_t value, void* ptr, float opt) noexcept;
    static void private_HandleEvent(void* object, PxEvent* e) noexcept;
    void deliverPinStatus(const PxEvent& e);

    PXHostCallback m_host_callback;
    PXMod_struct_base2 m_record{};
    float m_sample_rate = 44100.0f;
    int32_t m_block_size = 1024;
    PXPin* m_pins = nullptr;
    int32_t m_pin_count = 0;
    process_delegate m_sub_process;
};
