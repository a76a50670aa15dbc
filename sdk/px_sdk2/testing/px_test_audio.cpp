/*
 * Plays the host for one audio-side module on the test's thread. process() cuts the requested
 * frames into stretches at block edges and event times, runs the module's routine on each and
 * delivers queued events in between. The module's callbacks come back to answer(), which reads or
 * changes the same pins, event queue and sleep flag. Input values are kept in the pins and copied
 * into the module's bound members before it runs. open() has to come before setting values or
 * processing; misbehaviour of the module is gathered as findings instead of being thrown.
 */
#include "px_test_audio.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "px_rules.h"

namespace px::testing {
namespace {

// A module that describes pins without end must not hang the test.
constexpr int32_t kMaxDescriptions = 4096;
// Events due at one sample clock, the ones they post for the same clock included, before
// the rest is dropped as a runaway (a finding).
constexpr int32_t kMaxDeliveriesPerClock = 1024;

// Signed steps between two clock readings, right across the 32-bit wrap while they lie less than
// 2^31 apart: from 0xFFFFFFF0 to 0x10 is 32, and the reverse is -32.
int32_t distance(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }

}  // namespace

AudioModule::AudioModule(const Plugin& plugin, const std::string& module_name,
                         AudioSettings settings)
    : AudioModule(plugin, plugin.moduleIndex(module_name), settings) {}

AudioModule::AudioModule(const Plugin& plugin, int32_t module_index, AudioSettings settings)
    : m_plugin(plugin), m_settings(settings) {
    // At least 1, because blockOffset() divides by it and buffer() takes an empty sample vector to
    // mean that the pin is not an audio pin.
    m_settings.block_size = std::max(m_settings.block_size, 1);
    // The module may call back while it is being made, so this counts as a call into it; otherwise
    // answer() would record a finding.
    m_in_call = true;
    m_record = static_cast<PXMod_struct_base2*>(m_plugin.makeModule(
        module_index, kKindAudio, reinterpret_cast<void*>(&AudioModule::callback), this));
    m_in_call = false;
    if (m_record == nullptr) {
        throw Error("makeModule(" + std::to_string(module_index) + ", audio side) answered null");
    }
    m_process = m_record->process_entry;
}

AudioModule::~AudioModule() { request(MOD_CLOSE); }

// Clearing m_record after MOD_CLOSE makes a later request answer 0, so a test may close the module
// itself and the destructor's own MOD_CLOSE then does nothing.
intptr_t AudioModule::request(int32_t code, int32_t index, int32_t value, void* ptr, float opt) {
    if (m_record == nullptr) {
        return 0;  // closed: what a module answers to a request it does not handle
    }
    m_in_call = true;
    const intptr_t result = m_record->dispatch_entry(m_record, code, index, value, ptr, opt);
    m_in_call = false;
    if (code == MOD_CLOSE) {
        m_record = nullptr;  // the record is gone with the object
    }
    return result;
}

std::vector<PXPinProperties> AudioModule::describe() {
    std::vector<PXPinProperties> descriptions;
    for (int32_t i = 0; i < kMaxDescriptions; ++i) {
        PXPinProperties properties{};
        if (request(MOD_GET_PIN_PROPERTIES, i, 0, &properties) == 0) {
            break;
        }
        descriptions.push_back(properties);
    }
    return descriptions;
}

// The order matters: the pins must exist and their values and buffer addresses be in the members
// before MOD_OPEN, since the module may read them there. m_pins_asked is cleared just before
// MOD_OPEN, so a pin count asked for earlier does not hide an open() that never asks.
void AudioModule::open() {
    request(MOD_NEW_SAMPLE_RATE, 0, 0, nullptr, m_settings.sample_rate);
    request(MOD_NEW_BLOCK_SIZE, 0, m_settings.block_size);
    buildPins(describe());
    writeMembers();
    m_pins_asked = false;
    request(MOD_OPEN);
    m_opened = true;
    if (!m_pins_asked) {
        m_findings.emplace_back(
            "open() never asked for the pin count: does it call the base class's open()?");
    }
}

// Keeps the descriptions that have an audio-side pin, then cuts or extends the list to the
// configured count. With three such pins, the last one repeatable, a count of 5 adds two unbound
// copies of the last and a count of 2 drops the third. Without a repeatable last description the
// added pins are blank.
void AudioModule::buildPins(const std::vector<PXPinProperties>& descriptions) {
    m_pins.clear();
    for (const PXPinProperties& d : descriptions) {
        if (px_has_audio_side_pin(d.flags)) {
            Pin pin;
            pin.info = describedPin(d);
            if (!pin.info.default_text.empty() && pin.info.datatype != DT_TEXT &&
                pin.info.datatype != DT_FSAMPLE) {
                pin.bits = readValueText(pin.info, pin.info.default_text);
            }
            m_pins.push_back(std::move(pin));
        }
    }
    const auto described = static_cast<int32_t>(m_pins.size());
    const auto total = std::max(m_settings.pin_count.value_or(described), 0);
    const bool repeat = !descriptions.empty() && px_repeats_last_pin(descriptions.back().flags);
    m_pins.resize(static_cast<size_t>(std::min(total, described)));
    while (static_cast<int32_t>(m_pins.size()) < total) {
        Pin pin;
        if (repeat) {
            pin.info = describedPin(descriptions.back());
            pin.info.member = nullptr;  // repeated pins are never bound
        }
        m_pins.push_back(std::move(pin));
    }
    // Buffers are allocated once the list has its final length, so repeated audio pins get one
    // too. Each holds a whole block, and its address is what writeMembers() hands to the module.
    for (Pin& pin : m_pins) {
        if (pin.info.datatype == DT_FSAMPLE) {
            pin.samples.assign(static_cast<size_t>(m_settings.block_size), 0.0f);
        }
    }
}

const AudioModule::Pin& AudioModule::at(int32_t n) const {
    if (n < 0 || n >= pinCount()) {
        throw Error("no audio-side pin " + std::to_string(n) + " (the module has " +
                    std::to_string(pinCount()) + "; did the test call open()?)");
    }
    return m_pins[static_cast<size_t>(n)];
}

AudioModule::Pin& AudioModule::at(int32_t n) {
    // Shares the range check of the const overload; the cast only takes off the const added on
    // this line.
    return const_cast<Pin&>(static_cast<const AudioModule&>(*this).at(n));
}

void AudioModule::requireOpen() const {
    if (!m_opened) {
        throw Error("the module is not open: call open() first");
    }
}

// Where several pins share a name and direction, the lowest number is answered.
int32_t AudioModule::pin(const std::string& name, int32_t direction) const {
    for (size_t n = 0; n < m_pins.size(); ++n) {
        if (m_pins[n].info.name == name && m_pins[n].info.direction == direction) {
            return static_cast<int32_t>(n);
        }
    }
    throw Error("no audio-side " + std::string(direction == DR_IN ? "input" : "output") +
                " pin \"" + name + "\"");
}

float* AudioModule::buffer(int32_t n) {
    Pin& pin = at(n);
    if (pin.samples.empty()) {
        throw Error("pin \"" + pin.info.name + "\" is not an audio pin");
    }
    return pin.samples.data();
}

// Copies the host's side of each bound pin into the module, using exactly the width of the
// member's type, as a wider write would spill into neighbouring members. Audio pins of both
// directions get the address of sample 0 of the block; the routine receives its start offset
// separately. Running this before each event and stretch also undoes anything the module wrote
// over its inputs.
void AudioModule::writeMembers() {
    for (Pin& pin : m_pins) {
        void* member = pin.info.member;
        if (member == nullptr) {
            continue;
        }
        if (pin.info.datatype == DT_FSAMPLE) {
            float* address = pin.samples.data();
            std::memcpy(member, &address, sizeof address);
            continue;
        }
        if (pin.info.direction != DR_IN) {
            continue;  // the module writes its output values
        }
        switch (pin.info.datatype) {
        case DT_FLOAT:
        case DT_INT:
            std::memcpy(member, &pin.bits, sizeof pin.bits);
            break;
        case DT_ENUM: {
            const auto value = static_cast<int16_t>(pin.bits);
            std::memcpy(member, &value, sizeof value);
            break;
        }
        case DT_BOOL: {
            const bool value = pin.bits != 0;
            std::memcpy(member, &value, sizeof value);
            break;
        }
        default:
            break;
        }
    }
}

// The member changes at once, but the status event waits in the queue until the next process();
// process(0) is enough to deliver it. Two values set in between give two events, and the module
// sees the second value at both.
void AudioModule::setValue(int32_t n, int32_t bits) {
    requireOpen();
    at(n).bits = bits;
    writeMembers();
    setInputState(n, ST_ONE_OFF);
}

void AudioModule::setFloat(int32_t n, float value) { setValue(n, std::bit_cast<int32_t>(value)); }
void AudioModule::setInt(int32_t n, int32_t value) { setValue(n, value); }
void AudioModule::setBool(int32_t n, bool value) { setValue(n, value ? 1 : 0); }
void AudioModule::setText(int32_t n, const std::string& text) {
    setValue(n, readValueText(at(n).info, text));
}

float AudioModule::getFloat(int32_t n) const { return std::bit_cast<float>(getInt(n)); }

// Reads the bound member, so it shows what the module last wrote; an unbound pin answers the
// host's own value. A float comes back as its bit pattern, which getFloat() turns back into a
// number: 0.5 is 0x3F000000 here.
int32_t AudioModule::getInt(int32_t n) const {
    const Pin& pin = at(n);
    if (pin.info.member == nullptr) {
        return pin.bits;
    }
    switch (pin.info.datatype) {
    case DT_BOOL: {
        bool value = false;
        std::memcpy(&value, pin.info.member, sizeof value);
        return value ? 1 : 0;
    }
    case DT_ENUM: {
        int16_t value = 0;
        std::memcpy(&value, pin.info.member, sizeof value);
        return value;
    }
    case DT_FLOAT:
    case DT_INT: {
        int32_t bits = 0;
        std::memcpy(&bits, pin.info.member, sizeof bits);
        return bits;
    }
    default:
        return pin.bits;
    }
}

void AudioModule::setInputState(int32_t n, state_type state) {
    requireOpen();
    // Called only for its range check, so that a bad pin number throws before anything is queued.
    at(n);
    queue({m_clock, EV_PIN_STATUS, state, 0, n, nullptr});
}

void AudioModule::queue(const PxEvent& e) { m_queue.push_back({e, m_next_order++}); }

int32_t AudioModule::blockOffset() const {
    return static_cast<int32_t>(m_clock % static_cast<uint32_t>(m_settings.block_size));
}

// With blocks of 64, the clock at 0 and one event due at 40, process(100) runs stretches of 40, 24
// and 36 samples, delivering the event after the first. deliverDue() leaves nothing due behind, so
// each stretch is at least one sample long and the loop ends. Events falling exactly on the final
// clock are delivered before returning.
void AudioModule::process(int32_t frames) {
    requireOpen();
    deliverDue();
    while (frames > 0) {
        const int32_t offset = blockOffset();
        int32_t length = std::min(frames, m_settings.block_size - offset);
        for (const Queued& q : m_queue) {
            const int32_t ahead = distance(m_clock, q.event.time_stamp);
            if (ahead > 0 && ahead < length) {
                length = ahead;
            }
        }
        processStretch(offset, length);
        m_clock += static_cast<uint32_t>(length);
        frames -= length;
        deliverDue();
    }
}

void AudioModule::processStretch(int32_t start, int32_t count) {
    // A module that asks to sleep during this call has produced this stretch all the same.
    const bool asleep = m_sleeping;
    if (!asleep && m_record != nullptr) {
        writeMembers();
        m_in_call = true;
        m_process(m_record->object, start, count);
        m_in_call = false;
    }
    for (Pin& pin : m_pins) {
        if (pin.info.datatype != DT_FSAMPLE || pin.info.direction != DR_OUT) {
            continue;
        }
        float* samples = pin.samples.data() + start;
        if (asleep) {
            std::fill_n(samples, count, pin.held);
        } else {
            // Remembered after each stretch that was not slept through, so a later sleep continues
            // from this level; count is at least 1 here.
            pin.held = samples[count - 1];
        }
    }
}

// Searches the queue afresh for each delivery, because handling an event may post more. At clock
// 10, events queued for 8, 5 and 5 go out as the first 5, the second 5, then 8.
void AudioModule::deliverDue() {
    const auto is_due = [this](const Queued& q) {
        return distance(m_clock, q.event.time_stamp) <= 0;
    };
    for (int32_t delivered = 0;; ++delivered) {
        // The earliest due event, in the order it was queued among those of its time.
        auto next = m_queue.end();
        for (auto q = m_queue.begin(); q != m_queue.end(); ++q) {
            if (is_due(*q) &&
                (next == m_queue.end() ||
                 distance(q->event.time_stamp, next->event.time_stamp) > 0 ||
                 (q->event.time_stamp == next->event.time_stamp && q->order < next->order))) {
                next = q;
            }
        }
        if (next == m_queue.end()) {
            return;
        }
        if (delivered == kMaxDeliveriesPerClock) {
            // Only the events already due are dropped; those for later clocks stay queued.
            std::erase_if(m_queue, is_due);
            m_findings.push_back(std::to_string(kMaxDeliveriesPerClock) +
                                 " events delivered at sample clock " + std::to_string(m_clock) +
                                 " and still more due: the module posts faster than time moves");
            return;
        }
        // Copied and erased before the call: the module may post events from its handler, which
        // can reallocate the queue and invalidate the iterator.
        PxEvent e = next->event;
        m_queue.erase(next);
        if (m_record == nullptr) {
            continue;
        }
        writeMembers();
        m_in_call = true;
        m_record->event_entry(m_record->object, &e);
        m_in_call = false;
        if (e.event_kind == EV_PIN_STATUS) {
            m_sleeping = false;  // an input state change wakes a sleeping module
        }
    }
}

intptr_t AudioModule::callback(PXMod_struct_base2* record, int32_t code, int32_t index,
                               int32_t value, void* ptr, float) {
    return static_cast<AudioModule*>(record->host_ptr)->answer(*record, code, index, value, ptr);
}

// Works from the record passed in, not m_record, which is still null while makeModule runs. The
// pins are also empty until open() builds them, so a callback naming a pin before then becomes a
// finding and answers 0.
intptr_t AudioModule::answer(const PXMod_struct_base2& record, int32_t code, int32_t index,
                             int32_t value, void* ptr) {
    if (!m_in_call) {
        m_findings.push_back("host callback " + std::to_string(code) +
                             " made outside the host's call into the module");
    }
    const bool pin_ok = index >= 0 && index < pinCount();
    const bool names_pin = code == HOST_SET_PIN_STATUS || code == HOST_GET_PIN_BUFFER ||
                           code == HOST_IS_PIN_CONNECTED || code == HOST_MIDI_OUT;
    // Rejecting bad numbers here is what lets the cases below index m_pins directly.
    if (names_pin && !pin_ok) {
        m_findings.push_back("host callback " + std::to_string(code) + " names pin " +
                             std::to_string(index) + " of " + std::to_string(pinCount()));
        return 0;
    }
    switch (code) {
    case HOST_SET_PIN_STATUS:
        m_pins[static_cast<size_t>(index)].out_state = static_cast<state_type>(value);
        return 0;
    case HOST_IS_PIN_CONNECTED:
        return 1;
    case HOST_GET_SAMPLE_CLOCK:
        return static_cast<intptr_t>(m_clock);
    case HOST_GET_PIN_BUFFER:
        return reinterpret_cast<intptr_t>(m_pins[static_cast<size_t>(index)].samples.data());
    case HOST_GET_BLOCK_START_CLOCK:
        // The clock rounded down to a block edge: at clock 70 with blocks of 64 the offset is 6
        // and the answer is 64.
        return static_cast<intptr_t>(m_clock - static_cast<uint32_t>(blockOffset()));
    case HOST_SLEEP:
        m_sleeping = true;
        return 0;
    case HOST_GET_PIN_COUNT:
        m_pins_asked = true;
        return pinCount();
    case HOST_ADD_EVENT:
        if (ptr != nullptr) {
            queue(*static_cast<const PxEvent*>(ptr));  // on the module's stack: copied now
        }
        return 0;
    case HOST_PROCESS_CHANGED:
        m_process = record.process_entry;  // the module may call it from makeModule
        return 0;
    case HOST_MIDI_OUT:
        return 0;
    default:
        m_findings.push_back("unknown host code " + std::to_string(code));
        return 0;
    }
}

}  // namespace px::testing
