// The audio side of one module, opened in a test as the host opens it: made through
// makeModule (kind 1), told the sample rate and block size, its pins described, the default
// values written into the bound members, then MOD_OPEN. Every host callback is answered as
// the host answers it; the test sets values and input stream states, runs samples and
// reads outputs, output stream states and whether the module sleeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "px_codes.h"
#include "px_records.h"
#include "px_test_plugin.h"
#include "px_test_values.h"

namespace px::testing {

struct AudioSettings {
    float sample_rate = 44100.0f;
    int32_t block_size = 64;
    // The answer to HOST_GET_PIN_COUNT; by default the number of audio-side descriptions
    // (more repeat the last one when it is IO_REPEATABLE).
    std::optional<int32_t> pin_count;
};

// [test thread] Every call, and every call the module makes back, on the test's thread.
// Pins are numbered as the host numbers audio-side pins.
class AudioModule {
public:
    // Makes the module; throws Error when makeModule answers null.
    AudioModule(const Plugin& plugin, const std::string& module_name, AudioSettings settings = {});
    AudioModule(const Plugin& plugin, int32_t module_index, AudioSettings settings = {});
    ~AudioModule();  // MOD_CLOSE
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    // The pin descriptions, 0, 1, ... until one answers 0, each in a cleared record.
    std::vector<PXPinProperties> describe();
    // Sample rate, block size, descriptions, defaults and buffers, MOD_OPEN.
    void open();
    // A request through the module's dispatch entry, as the host sends it.
    intptr_t request(int32_t code, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

    // ---- Pins (from open()) -------------------------------------------------------------
    int32_t pinCount() const { return static_cast<int32_t>(m_pins.size()); }
    const PinInfo& pinInfo(int32_t n) const { return at(n).info; }
    // The number of the pin of this name and direction; throws Error when there is none.
    int32_t pin(const std::string& name, int32_t direction) const;
    // A DT_FSAMPLE pin's block of samples: fill an input's, read an output's.
    float* buffer(int32_t n);

    // A new value of an input value pin, written to its member, then ST_ONE_OFF is
    // delivered at the current sample clock (as a panel's knob sends it).
    void setFloat(int32_t n, float value);
    void setInt(int32_t n, int32_t value);
    void setBool(int32_t n, bool value);
    // A value as text, read as a default text is: a choice by its label, "on", "0.5"...
    void setText(int32_t n, const std::string& text);
    // A value pin's bound member as it holds it now (an enum widened, a bool 0 or 1).
    float getFloat(int32_t n) const;
    int32_t getInt(int32_t n) const;
    bool getBool(int32_t n) const { return getInt(n) != 0; }

    // An input's stream state, delivered as EV_PIN_STATUS at the current sample clock.
    void setInputState(int32_t n, state_type state);
    // The last stream state the module sent for an output (ST_STOP until it sends one).
    state_type outputState(int32_t n) const { return at(n).out_state; }

    // ---- Time ---------------------------------------------------------------------------
    // Advances the sample clock by `frames`: delivers the events due, and calls the
    // processing routine for every stretch between them, never across a block. A sleeping
    // module is not called; its audio outputs hold their last sample.
    void process(int32_t frames);
    uint32_t sampleClock() const { return m_clock; }
    bool sleeping() const { return m_sleeping; }
    const AudioSettings& settings() const { return m_settings; }

    // What the host noticed the module do wrong, one sentence each (a callback with an
    // unknown code or pin, open() that never asked for the pin count, events that never
    // stop coming...). A correct module leaves it empty.
    const std::vector<std::string>& findings() const { return m_findings; }

private:
    struct Pin {
        PinInfo info;
        int32_t bits = 0;  // value pins: the host's value, in the member's representation
        std::vector<float> samples;
        state_type out_state = ST_STOP;
        float held = 0.0f;  // audio outputs: the last sample, held while the module sleeps
    };
    struct Queued {
        PxEvent event;
        uint64_t order;
    };

    static intptr_t callback(PXMod_struct_base2* record, int32_t code, int32_t index, int32_t value,
                             void* ptr, float opt);
    intptr_t answer(const PXMod_struct_base2& record, int32_t code, int32_t index, int32_t value,
                    void* ptr);
    const Pin& at(int32_t n) const;
    Pin& at(int32_t n);
    void requireOpen() const;
    void buildPins(const std::vector<PXPinProperties>& descriptions);
    void writeMembers();
    void setValue(int32_t n, int32_t bits);
    void queue(const PxEvent& e);
    void deliverDue();
    void processStretch(int32_t start, int32_t count);
    int32_t blockOffset() const;

    const Plugin& m_plugin;
    AudioSettings m_settings;
    PXMod_struct_base2* m_record = nullptr;
    PXProcessEntry m_process = nullptr;
    std::vector<Pin> m_pins;
    std::vector<Queued> m_queue;
    uint64_t m_next_order = 0;
    uint32_t m_clock = 0;
    bool m_opened = false;
    bool m_in_call = false;  // the test is inside one of the module's entries
    bool m_pins_asked = false;
    bool m_sleeping = false;
    std::vector<std::string> m_findings;
};

}  // namespace px::testing
