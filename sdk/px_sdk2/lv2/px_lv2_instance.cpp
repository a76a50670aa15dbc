/*
 * Drives one module on behalf of an LV2 host: open() makes it and lays out its pins, connect()
 * stores the host's pointers, and run() plays it. With a module present, run() queues events for
 * changed control ports, then alternates between delivering due events and processing a stretch of
 * samples, and last writes the control outputs. Requests from the module come back through
 * callback() into answer(), possibly in the middle of one of those calls, and share the queue, the
 * clock and the sleep flag with run(). m_pins is indexed by audio-side pin number; connect()
 * translates LV2 port numbers into it.
 */
#include "px_lv2_instance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "px_codes.h"
#include "px_default_text.h"
#include "px_pin_values.h"
#include "px_rules.h"

namespace px_lv2 {
namespace {

// The unsigned subtraction wraps, so the sign stays right when the sample clock passes 2^32: from
// 0xFFFFFFF0 to 0x10 is +32. This holds while the two times are less than 2^31 samples apart.
int32_t distance(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }

bool isAudio(int32_t datatype) { return datatype == DT_FSAMPLE; }

// An integer control value as the module's type holds it: rounded, within the type.
int32_t roundedWithin(float value, int32_t low, int32_t high) {
    // NaN fails both range tests below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(value)) {
        return 0;
    }
    const float rounded = std::nearbyint(value);
    if (rounded <= static_cast<float>(low)) {
        return low;
    }
    // The largest int32_t becomes 2147483648.0f as a float, one more than the type holds, so
    // equality must also take this branch: the cast below would overflow.
    if (rounded >= static_cast<float>(high)) {
        return high;
    }
    return static_cast<int32_t>(rounded);
}

// A control port's value in the representation the host keeps for the pin's type.
int32_t valueBits(int32_t datatype, float value) {
    switch (datatype) {
    case DT_FLOAT:
        return std::bit_cast<int32_t>(value);
    case DT_INT:
        return roundedWithin(value, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
    case DT_BOOL:
        return value > 0.0f ? 1 : 0;  // a toggled port is on above 0
    case DT_ENUM:
        return roundedWithin(value, std::numeric_limits<int16_t>::min(),
                             std::numeric_limits<int16_t>::max());
    default:
        return 0;
    }
}

float controlValue(int32_t datatype, int32_t bits) {
    return datatype == DT_FLOAT ? std::bit_cast<float>(bits) : static_cast<float>(bits);
}

}  // namespace

// `module` is kept by reference and must outlive the instance. The block size is at least 1
// because blockStart() divides by it. The queue's room is reserved before open(), since the module
// may post events as soon as it is made.
Instance::Instance(Entries entries, const ExportedModule& module, float sample_rate,
                   int32_t block_size)
    : m_entries(entries),
      m_module(module),
      m_sample_rate(sample_rate),
      m_block_size(std::max(block_size, 1)) {
    m_queue.reserve(kEventRoom);
    open();
}

Instance::~Instance() { close(); }

void Instance::open() {
    m_record = static_cast<PXMod_struct_base2*>(m_entries.make_module(
        m_module.index, kKindAudio, reinterpret_cast<void*>(&Instance::callback), this));
    if (m_record == nullptr) {
        return;
    }
    m_process = m_record->process_entry;
    m_record->dispatch_entry(m_record, MOD_NEW_SAMPLE_RATE, 0, 0, nullptr, m_sample_rate);
    m_record->dispatch_entry(m_record, MOD_NEW_BLOCK_SIZE, 0, m_block_size, nullptr, 0.0f);
    const std::vector<PXPinProperties> descriptions = describe(m_record);
    // The ports a host connects survive a new module: only the members are taken anew.
    std::vector<float*> ports(m_pins.size());
    for (size_t n = 0; n < m_pins.size(); ++n) {
        ports[n] = m_pins[n].port;
    }
    m_pins.clear();
    for (const PXPinProperties& d : descriptions) {
        // The same filter as in portsOf(), so that position n in m_pins is the pin number stored
        // in Port::pin; connect() relies on the two agreeing.
        if (!px_has_audio_side_pin(d.flags)) {
            continue;
        }
        Pin pin;
        pin.datatype = d.datatype;
        pin.direction = d.direction;
        pin.member = d.variable_ptr;
        if (isAudio(d.datatype)) {
            // Sized here and not resized afterwards: the module is handed the address of this
            // storage, which also survives the move into m_pins.
            pin.buffer.assign(static_cast<size_t>(m_block_size), 0.0f);
        }
        pin.value_bits = px_read_default(d).value_or(0);
        m_pins.push_back(std::move(pin));
    }
    for (size_t n = 0; n < m_pins.size() && n < ports.size(); ++n) {
        m_pins[n].port = ports[n];
    }
    // Cleared before MOD_OPEN, not after it, so that events the module posts while opening stay
    // queued for the first run(). Clearing keeps the reserved capacity.
    m_queue.clear();
    m_next_order = 0;
    m_clock = 0;
    m_sleeping = false;
    m_started = false;
    m_played = false;
    // Input members hold their default values and audio members point at their buffers by the time
    // MOD_OPEN arrives.
    writeMembers();
    m_record->dispatch_entry(m_record, MOD_OPEN, 0, 0, nullptr, 0.0f);
}

void Instance::close() {
    if (m_record != nullptr) {
        m_record->dispatch_entry(m_record, MOD_CLOSE, 0, 0, nullptr, 0.0f);
        m_record = nullptr;
    }
}

// The first activation keeps the module the constructor made. After a run() and a deactivate() it
// is replaced, which restarts the clock at 0 and returns inputs to their defaults. If the new
// module cannot be made, m_played stays true and the next activate() tries again.
void Instance::activate() {
    if (m_played) {
        close();
        open();
    }
}

void Instance::connect(uint32_t port, void* data) {
    if (port >= m_module.ports.size()) {
        return;
    }
    // Port and pin numbers differ once a pin is no port: with audio, text and float pins, port 1
    // is pin 2.
    const auto pin = static_cast<size_t>(m_module.ports[port].pin);
    if (pin < m_pins.size()) {
        m_pins[pin].port = static_cast<float*>(data);
    }
}

void Instance::writeMembers() {
    for (Pin& pin : m_pins) {
        if (pin.member == nullptr) {
            continue;
        }
        // The member of an audio pin is a pointer, so the buffer's address is copied into it, for
        // inputs and outputs alike. It is the start of the block; process() passes the offset
        // separately.
        if (isAudio(pin.datatype)) {
            float* address = pin.buffer.data();
            std::memcpy(pin.member, &address, sizeof address);
            continue;
        }
        // Value outputs belong to the module and are left alone; writeControlOutputs() reads them
        // back.
        if (pin.direction == DR_IN) {
            px_write_member(pin.datatype, pin.member, pin.value_bits);
        }
    }
}

void Instance::applyControls() {
    for (size_t n = 0; n < m_pins.size(); ++n) {
        Pin& pin = m_pins[n];
        if (isAudio(pin.datatype) || pin.direction != DR_IN || pin.port == nullptr) {
            continue;
        }
        // Compared after conversion, so an integer port moving from 2.1 to 2.4 is no change.
        // Comparing bits also keeps a float port stuck at NaN from posting an event in every
        // run().
        const int32_t bits = valueBits(pin.datatype, *pin.port);
        if (bits == pin.value_bits) {
            continue;
        }
        pin.value_bits = bits;
        writeMembers();
        // Only queued here: all changed controls have their new values before deliverDue() hands
        // over the first event.
        post({m_clock, EV_PIN_STATUS, ST_ONE_OFF, 0, static_cast<intptr_t>(n), nullptr});
    }
}

// The order number settles ties between events with the same time stamp, so they are delivered in
// the order they were posted.
void Instance::post(const PxEvent& e) {
    if (m_queue.size() < kEventRoom) {
        m_queue.push_back({e, m_next_order++});
    }
}

void Instance::run(uint32_t frames) {
    if (m_record == nullptr) {
        // No module (it could not be made anew on activate): silence.
        for (Pin& pin : m_pins) {
            if (isAudio(pin.datatype) && pin.direction == DR_OUT && pin.port != nullptr) {
                std::fill_n(pin.port, frames, 0.0f);
            }
        }
        return;
    }
    applyControls();
    if (!m_started) {
        for (size_t n = 0; n < m_pins.size(); ++n) {
            if (isAudio(m_pins[n].datatype) && m_pins[n].direction == DR_IN) {
                post({m_clock, EV_PIN_STATUS, ST_RUN, 0, static_cast<intptr_t>(n), nullptr});
            }
        }
        m_started = true;
    }
    // Outside the loop, so that control changes reach the module even when `frames` is 0.
    deliverDue();
    uint32_t done = 0;
    while (done < frames) {
        // With blocks of 512, a clock of 500 and 64 frames, the first stretch covers offsets 500
        // to 511 and the second starts the next block with the remaining 52. An event at clock 505
        // would cut the first stretch to 5 samples.
        const auto offset = static_cast<int32_t>(m_clock - blockStart());
        const int32_t length = stretchEnd(
            static_cast<int32_t>(std::min<uint32_t>(frames - done, m_block_size - offset)));
        // Inputs are copied in before this stretch's outputs are copied out, so a host may connect
        // the same buffer to an input and an output.
        for (Pin& pin : m_pins) {
            if (isAudio(pin.datatype) && pin.direction == DR_IN && pin.port != nullptr) {
                std::copy_n(pin.port + done, length, pin.buffer.data() + offset);
            }
        }
        process(offset, length);
        for (Pin& pin : m_pins) {
            if (isAudio(pin.datatype) && pin.direction == DR_OUT && pin.port != nullptr) {
                std::copy_n(pin.buffer.data() + offset, length, pin.port + done);
            }
        }
        m_clock += static_cast<uint32_t>(length);
        done += static_cast<uint32_t>(length);
        // An event stamped exactly at the end of the stretch is delivered here, even after the
        // last sample of the run, and can still affect the control outputs.
        deliverDue();
    }
    writeControlOutputs();
}

int32_t Instance::stretchEnd(int32_t length) const {
    for (const Queued& q : m_queue) {
        const int32_t ahead = distance(m_clock, q.event.time_stamp);
        // Events already due can remain after the round limit in deliverDue(). They must not
        // shorten the stretch: a length of 0 would keep run() from advancing.
        if (ahead > 0 && ahead < length) {
            length = ahead;
        }
    }
    return length;
}

// The clock starts at 0 on open, so blocks begin at multiples of the block size: with 512, clock
// 1300 lies in the block starting at 1024.
uint32_t Instance::blockStart() const {
    return m_clock - m_clock % static_cast<uint32_t>(m_block_size);
}

void Instance::process(int32_t start, int32_t count) {
    if (m_sleeping) {
        for (Pin& pin : m_pins) {
            if (isAudio(pin.datatype) && pin.direction == DR_OUT) {
                std::fill_n(pin.buffer.data() + start, count, pin.held);
            }
        }
        return;
    }
    writeMembers();
    // The module may ask for sleep during this call; the stretch it is producing still counts, and
    // its last sample becomes the held one. `count` is at least 1, so the index below stays inside
    // the stretch.
    m_process(m_record->object, start, count);
    for (Pin& pin : m_pins) {
        if (isAudio(pin.datatype) && pin.direction == DR_OUT) {
            pin.held = pin.buffer[static_cast<size_t>(start + count - 1)];
        }
    }
}

// A control port carries one value per run(), so the host gets what the member holds after the
// last stretch and its events.
void Instance::writeControlOutputs() {
    for (Pin& pin : m_pins) {
        if (isAudio(pin.datatype) || pin.direction != DR_OUT || pin.port == nullptr) {
            continue;
        }
        const int32_t bits =
            pin.member != nullptr ? px_read_member(pin.datatype, pin.member) : pin.value_bits;
        *pin.port = controlValue(pin.datatype, bits);
    }
}

void Instance::deliverDue() {
    const auto due = [this](const Queued& q) { return distance(m_clock, q.event.time_stamp) <= 0; };
    // Distances from the clock are compared instead of raw time stamps, which would sort wrongly
    // across the wrap.
    const auto earlier = [this](const Queued& a, const Queued& b) {
        const int32_t da = distance(m_clock, a.event.time_stamp);
        const int32_t db = distance(m_clock, b.event.time_stamp);
        return da != db ? da < db : a.order < b.order;
    };
    int32_t delivered = 0;
    for (int32_t round = 0; round < kMaxRoundsPerClock; ++round) {
        // Events posted by this round's deliveries wait for the next round.
        const uint64_t round_end = m_next_order;
        bool any = false;
        // The queue is searched afresh for every delivery because deliver() can add to it through
        // HOST_ADD_EVENT. If a round starts with m_next_order at 7, an event posted during it gets
        // order 7 or more and is passed over until the next round.
        for (;;) {
            auto next = m_queue.end();
            for (auto q = m_queue.begin(); q != m_queue.end(); ++q) {
                if (due(*q) && q->order < round_end &&
                    (next == m_queue.end() || earlier(*q, *next))) {
                    next = q;
                }
            }
            if (next == m_queue.end()) {
                break;
            }
            // The count runs across all rounds of this call. Events stamped later than the clock
            // stay queued.
            if (delivered == kMaxDeliveriesPerClock) {
                std::erase_if(m_queue, due);  // kept, they would come back late at every clock
                return;
            }
            // Copied out first: erasing moves other events into its place, and the delivery may
            // post more.
            const PxEvent e = next->event;
            m_queue.erase(next);
            deliver(e);
            ++delivered;
            any = true;
        }
        if (!any) {
            return;
        }
    }
}

void Instance::deliver(const PxEvent& e) {
    writeMembers();
    // The module gets its own copy, so changes it makes cannot affect the test of the event kind
    // below.
    PxEvent copy = e;
    m_record->event_entry(m_record->object, &copy);
    if (e.event_kind == EV_PIN_STATUS) {
        m_sleeping = false;  // the next input state change wakes a sleeping module
    }
}

// `record` is used instead of m_record, which is still null while make_module is running.
intptr_t Instance::callback(PXMod_struct_base2* record, int32_t code, int32_t index, int32_t value,
                            void* ptr, float) {
    auto* self = static_cast<Instance*>(record->host_ptr);
    if (code == HOST_PROCESS_CHANGED) {
        // Also from the module's constructor, before makeModule has answered.
        self->m_process = record->process_entry;
        return 0;
    }
    return self->answer(code, index, value, ptr);
}

intptr_t Instance::answer(int32_t code, int32_t index, int32_t, void* ptr) {
    // `index` is an audio-side pin number. While the first module is being made m_pins is empty,
    // so pin questions are answered with 0.
    const bool pin_ok = index >= 0 && static_cast<size_t>(index) < m_pins.size();
    switch (code) {
    case HOST_IS_PIN_CONNECTED:
        return pin_ok ? 1 : 0;  // an LV2 host connects every port
    case HOST_GET_SAMPLE_CLOCK:
        // run() advances the clock after process(), so during processing this is the time of the
        // stretch's first sample.
        return static_cast<intptr_t>(m_clock);
    case HOST_GET_PIN_BUFFER:
        return pin_ok && isAudio(m_pins[static_cast<size_t>(index)].datatype)
                   ? reinterpret_cast<intptr_t>(m_pins[static_cast<size_t>(index)].buffer.data())
                   : 0;
    case HOST_GET_BLOCK_START_CLOCK:
        return static_cast<intptr_t>(blockStart());
    case HOST_SLEEP:
        m_sleeping = true;
        return 0;
    case HOST_GET_PIN_COUNT:
        return static_cast<intptr_t>(m_pins.size());
    case HOST_ADD_EVENT:
        if (ptr != nullptr) {
            post(*static_cast<const PxEvent*>(ptr));  // it lives on the module's stack
        }
        return 0;
    default:
        // Output stream states and MIDI have nowhere to go in an LV2 host.
        return 0;
    }
}

}  // namespace px_lv2
