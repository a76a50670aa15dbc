/*
 * Plays the host to one audio module: builds its pins and buffers from the module's own
 * descriptions, queues timed events and calls the processing routine in stretches. Requests go out
 * through the record's dispatch entry, events through its event entry and samples through the
 * cached process routine, while the module's calls back arrive in answer(), which logs them and
 * may queue more events. The pins, the event queue and the sample clock are shared by both
 * directions. open() has to come before run(), since it creates the pins; closing clears the
 * record, after which requests, events and processing do nothing.
 */
#include "audio_instance.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "module_crash.h"
#include "pin_values.h"
#include "px_codes.h"
#include "px_default_text.h"
#include "px_pin_values.h"
#include "px_rules.h"

namespace pxhost {
namespace {

// Ends describe() even when a module answers every index with something other than 0.
constexpr int32_t kMaxDescriptions = 4096;
// Fills guard samples; a quiet NaN no module arithmetic produces by chance.
constexpr uint32_t kGuardBits = 0x7FC0DEADu;

// The subtraction wraps modulo 2^32 and is then read as signed, so order survives the clock's
// wrap: from 0xFFFFFFF0 to 0x10 is 32, and the reverse is -32. This holds while the two clocks lie
// less than 2^31 samples apart.
int32_t distance(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }

// Who a crash inside a call is put down to (module_crash.h).
constexpr const char* kModuleSubject = "the module";

}  // namespace

// The module is handed this object's address for its callbacks, so the instance must stay where it
// is in memory for as long as the module lives.
AudioInstance::AudioInstance(const PluginLibrary& plugin, int32_t module_index, AudioConfig config)
    : m_plugin(plugin),
      m_config(config),
      m_clock(config.start_clock),
      m_clock_origin(config.start_clock) {
    // A size of 0 or less becomes 1, so that the buffers hold at least one sample between their
    // guards.
    if (m_config.block_size < 1) {
        m_config.block_size = 1;
    }
    // Room taken in advance lets events and log entries be added during the module's calls without
    // allocating, until the room is used up.
    m_queue.reserve(kEventRoom);
    m_due.reserve(kEventRoom);
    m_log.reserve(kEventRoom);
    {
        // A module may call back while it is being made, before m_record is assigned; the entry
        // mark makes answer() accept such calls as coming from within the host's own call.
        const EntryCall entry(*this, nullptr);
        m_record = static_cast<PXMod_struct_base2*>(m_plugin.makeModule(
            module_index, kKindAudio, reinterpret_cast<void*>(&AudioInstance::callback), this));
    }
    if (m_record != nullptr) {
        m_process = m_record->process_entry;
    }
}

// close() clears m_record, so a module that has been closed by hand is not closed a second time
// here.
AudioInstance::~AudioInstance() {
    if (m_record != nullptr) {
        close();
    }
}

intptr_t AudioInstance::request(int32_t code, int32_t index, int32_t value, void* ptr, float opt) {
    // No module (makeModule answered null, or it closed): nothing to ask, and 0 is what a
    // module answers to a request it does not handle.
    if (m_record == nullptr) {
        return 0;
    }
    // Cleared before the call, so that the flag afterwards tells whether the module asked for its
    // pin count since this opening began.
    if (code == MOD_OPEN) {
        m_pins_asked = false;
    }
    intptr_t result = 0;
    {
        const PluginCall inside(kModuleSubject, audioRequestName(code), unbound());
        // Closing may free what opening allocated: never counted against the module.
        const EntryCall entry(*this, code == MOD_CLOSE ? nullptr : m_watch);
        result = m_record->dispatch_entry(m_record, code, index, value, ptr, opt);
    }
    if (code == MOD_OPEN) {
        m_opened = true;
    }
    if (code == MOD_CLOSE) {
        m_record = nullptr;  // the record is gone with the object
    }
    return result;
}

intptr_t AudioInstance::close() { return request(MOD_CLOSE); }

// Asks for indices 0, 1, 2 and so on until the module answers 0, so a description's place in the
// result is the module's own index for it.
std::vector<PXPinProperties> AudioInstance::describe() {
    std::vector<PXPinProperties> descriptions;
    for (int32_t i = 0; i < kMaxDescriptions; ++i) {
        // Zeroed anew for each index: a field the module leaves alone reads as 0 or null, not as
        // the previous pin's value.
        PXPinProperties properties{};
        if (request(MOD_GET_PIN_PROPERTIES, i, 0, &properties) == 0) {
            break;
        }
        descriptions.push_back(properties);
    }
    return descriptions;
}

// The order matters: the module learns rate and block size before it describes its pins, and its
// members already hold buffer addresses and input values when MOD_OPEN arrives.
void AudioInstance::open() {
    request(MOD_NEW_SAMPLE_RATE, 0, 0, nullptr, m_config.sample_rate);
    request(MOD_NEW_BLOCK_SIZE, 0, m_config.block_size);
    buildPins(describe());
    writeMembers();
    request(MOD_OPEN);
}

// Host pin numbers count the pins with an audio side, not the descriptions. If description 1 of 0,
// 1 and 2 has none, host pins 0 and 1 carry descriptions 0 and 2.
void AudioInstance::buildPins(const std::vector<PXPinProperties>& descriptions) {
    m_pins.clear();
    m_default_findings.clear();
    for (size_t i = 0; i < descriptions.size(); ++i) {
        const PXPinProperties& d = descriptions[i];
        if (!px_has_audio_side_pin(d.flags)) {
            continue;
        }
        HostPin pin;
        pin.description = static_cast<int32_t>(i);
        pin.datatype = d.datatype;
        pin.direction = d.direction;
        pin.member = d.variable_ptr;
        pin.name = d.name != nullptr ? d.name : "";
        const auto value = readDefault(d);
        // A pin without a usable default starts at 0 either way; it is reported when it did give a
        // text, and text pins are exempt.
        if (!value && d.default_text != nullptr && d.datatype != DT_TEXT) {
            m_default_findings.push_back("pin " + std::to_string(i) + " \"" + pin.name +
                                         "\": default text \"" + d.default_text + "\" is not " +
                                         px_default_form(d.datatype) + "; it starts at 0");
        }
        pin.value_bits = value.value_or(0);
        m_pins.push_back(std::move(pin));
    }
    const auto described = static_cast<int32_t>(m_pins.size());
    // A configured pin count overrides the described one, and a negative count is taken as 0. A
    // smaller count cuts pins off the end.
    const int32_t total = std::max(m_config.pin_count.value_or(described), 0);
    if (total < described) {
        m_pins.resize(static_cast<size_t>(total));
    }
    const PXPinProperties* last = descriptions.empty() ? nullptr : &descriptions.back();
    // The pin to repeat is the last description of all, whether or not it became a host pin. With
    // 3 described pins and a count of 5, two more are added with its type, direction and name, but
    // with no member address or default. Without the repeat flag the added pins are left blank.
    const bool repeat = last != nullptr && px_repeats_last_pin(last->flags);
    while (static_cast<int32_t>(m_pins.size()) < total) {
        HostPin pin;
        if (repeat) {
            pin.datatype = last->datatype;
            pin.direction = last->direction;
            pin.name = last->name != nullptr ? last->name : "";
        }
        m_pins.push_back(std::move(pin));
    }

    // Each audio pin's storage is guard, block, guard, so the block's sample 0 sits at index
    // kGuardSamples.
    const size_t storage = static_cast<size_t>(m_config.block_size) + 2 * kGuardSamples;
    int32_t input_k = 0;
    int32_t output_k = 0;
    std::vector<int32_t> audio_inputs;
    for (size_t n = 0; n < m_pins.size(); ++n) {
        HostPin& pin = m_pins[n];
        if (!isAudio(pin)) {
            continue;
        }
        pin.storage.assign(storage, std::bit_cast<float>(kGuardBits));
        pin.around.assign(2 * kGuardSamples, 0.0f);
        // An input starts filled with its default, whose bits are read as a float; an output
        // starts silent.
        std::fill_n(pin.storage.begin() + kGuardSamples, m_config.block_size,
                    pin.direction == DR_IN ? std::bit_cast<float>(pin.value_bits) : 0.0f);
        if (pin.direction == DR_IN) {
            audio_inputs.push_back(static_cast<int32_t>(n));
            ++input_k;
        } else {
            // The k-th audio output takes the buffer of the k-th audio input, provided that input
            // comes earlier in pin order. With inputs 0 and 1 and outputs 2, 3 and 4, output 2
            // uses buffer 0, output 3 uses buffer 1 and output 4 keeps its own.
            if (m_config.in_place && output_k < input_k) {
                pin.buffer_owner = audio_inputs[static_cast<size_t>(output_k)];
            }
            ++output_k;
        }
    }
}

// Answers null for a pin without audio storage or a shared buffer; a pin number out of range
// throws from at().
float* AudioInstance::buffer(int32_t n) {
    HostPin& pin = m_pins.at(static_cast<size_t>(n));
    // One step is enough: owners are inputs, and buildPins gives an owner to outputs alone. An
    // in-place output therefore follows its input onto a shared buffer too.
    HostPin& owner = pin.buffer_owner >= 0 ? m_pins[static_cast<size_t>(pin.buffer_owner)] : pin;
    if (owner.external != nullptr) {
        return owner.external;
    }
    return owner.storage.empty() ? nullptr : owner.storage.data() + kGuardSamples;
}

// Only the pointer is kept, so the caller must keep the samples alive and provide a whole block.
// The module's member gets the new address at the next writeMembers(); null returns the pin to its
// own storage.
void AudioInstance::shareBuffer(int32_t n, float* samples) {
    m_pins.at(static_cast<size_t>(n)).external = samples;
}

// Looks at the pin's own storage, so for an in-place output the pin to ask about is the input that
// owns the buffer. A pin without storage counts as intact.
bool AudioInstance::guardsIntact(int32_t n) const {
    const HostPin& pin = m_pins.at(static_cast<size_t>(n));
    if (pin.storage.empty()) {
        return true;
    }
    const auto guard_ok = [](float sample) {
        // Compared as bits, because the guard is a NaN and a NaN is unequal even to itself.
        return std::bit_cast<uint32_t>(sample) == kGuardBits;
    };
    const auto begin = pin.storage.begin();
    const auto end = pin.storage.end();
    return std::all_of(begin, begin + kGuardSamples, guard_ok) &&
           std::all_of(end - kGuardSamples, end, guard_ok);
}

// The first match wins when pins share a name and direction; -1 means there is none.
int32_t AudioInstance::findPin(const std::string& name, int32_t direction) const {
    for (size_t n = 0; n < m_pins.size(); ++n) {
        if (m_pins[n].name == name && m_pins[n].direction == direction) {
            return static_cast<int32_t>(n);
        }
    }
    return -1;
}

// Run before every stretch and event, so an input member the module has overwritten holds the
// host's value again, and a changed buffer address reaches the module.
void AudioInstance::writeMembers() {
    for (size_t n = 0; n < m_pins.size(); ++n) {
        HostPin& pin = m_pins[n];
        if (pin.member == nullptr) {
            continue;
        }
        if (isAudio(pin)) {
            float* address = buffer(static_cast<int32_t>(n));
            // The member's address carries no type here, so the pointer's bytes are copied rather
            // than assigned.
            std::memcpy(pin.member, &address, sizeof address);
            continue;
        }
        if (pin.direction != DR_IN) {
            continue;  // the module writes its output values; the host reads them
        }
        px_write_member(pin.datatype, pin.member, pin.value_bits);
    }
}

void AudioInstance::setInputState(int32_t n, state_type state) {
    setInputStateAt(n, state, m_clock);
}

void AudioInstance::setInputStateAt(int32_t n, state_type state, uint32_t clock,
                                    std::optional<int32_t> value) {
    // A clock already past is moved up to now, so the host's own events are not queued late.
    const uint32_t at = distance(m_clock, clock) > 0 ? clock : m_clock;
    PxEvent e{at, EV_PIN_STATUS, state, 0, n, nullptr};
    // The optional value travels with the event and is stored in the pin just before delivery, so
    // the module does not see it early. The order number keeps events for the same clock in the
    // order they were queued.
    m_queue.push_back({e, m_next_order++, value});
}

void AudioInstance::setValueFloat(int32_t n, float value) {
    setValueInt(n, std::bit_cast<int32_t>(value));
}

// The member changes at once, but the event announcing it waits in the queue until the next run();
// run(0) is enough to deliver it.
void AudioInstance::setValueInt(int32_t n, int32_t value) {
    m_pins.at(static_cast<size_t>(n)).value_bits = value;
    writeMembers();
    setInputState(n, ST_ONE_OFF);
}

float AudioInstance::memberFloat(int32_t n) const { return std::bit_cast<float>(memberValue(n)); }

int32_t AudioInstance::memberValue(int32_t n) const {
    const HostPin& pin = m_pins.at(static_cast<size_t>(n));
    if (pin.member == nullptr) {
        return pin.value_bits;
    }
    return px_read_member(pin.datatype, pin.member);
}

// Splits the frames at block ends and at event clocks. With blocks of 64, a start 48 samples into
// a block and 100 frames, the stretches are 16, 64 and 20; an event 10 samples ahead cuts the
// first into 10 and 6.
void AudioInstance::run(int32_t frames) {
    deliverDue();
    int32_t remaining = frames;
    while (remaining > 0) {
        const auto offset = static_cast<int32_t>((m_clock - m_clock_origin) % blockSize());
        int32_t length = std::min(remaining, blockSize() - offset);
        for (const Queued& q : m_queue) {
            const int32_t ahead = distance(m_clock, q.event.time_stamp);
            // An event exactly at the stretch's end needs no cut, since deliverDue() runs once the
            // clock has moved there.
            if (ahead > 0 && ahead < length) {
                length = ahead;
            }
        }
        callProcess(offset, length);
        // Moved after the call, so a module asking for the clock while it processes is told the
        // clock of the stretch's first sample.
        m_clock += static_cast<uint32_t>(length);
        remaining -= length;
        deliverDue();
    }
}

// Processes without touching the clock, the event queue, the sleep state or the held output
// values.
void AudioInstance::processStretch(int32_t start, int32_t count) {
    writeMembers();
    processChecked(start, count);
}

void AudioInstance::callProcess(int32_t start, int32_t count) {
    if (m_sleeping) {
        holdOutputs(start, count);
        return;
    }
    writeMembers();
    processChecked(start, count);
    for (size_t n = 0; n < m_pins.size(); ++n) {
        HostPin& pin = m_pins[n];
        if (!isAudio(pin) || pin.direction != DR_OUT || count <= 0) {
            continue;
        }
        // The stretch's last sample is what holdOutputs() repeats once the module sleeps.
        pin.held = buffer(static_cast<int32_t>(n))[start + count - 1];
    }
}

// Two checks for stray writes: a full comparison of all storage, which allocates copies for each
// call, and a cheaper one of the samples next to the stretch. When both are asked for, the full
// one runs alone.
void AudioInstance::processChecked(int32_t start, int32_t count) {
    std::vector<std::vector<float>> before;
    if (m_config.check_stretch_writes) {
        for (size_t n = 0; n < m_pins.size(); ++n) {
            before.push_back(m_pins[n].storage);
        }
    }
    if (m_record == nullptr) {
        return;
    }
    const bool edges = m_config.check_stretch_edges && !m_config.check_stretch_writes;
    if (edges) {
        keepAround(start, count);
    }
    {
        const PluginCall inside(kModuleSubject, "process", unbound());
        const EntryCall entry(*this, m_watch);
        // Calls the cached routine, not the record's current one: a module that swaps its routine
        // must announce it with HOST_PROCESS_CHANGED before the swap takes effect.
        m_process(m_record->object, start, count);
    }
    if (edges) {
        checkAround(start, count);
    }
    if (!m_config.check_stretch_writes) {
        return;
    }
    for (size_t n = 0; n < m_pins.size(); ++n) {
        const std::vector<float>& after = m_pins[n].storage;
        for (size_t i = 0; i < after.size(); ++i) {
            const auto position = static_cast<int32_t>(i) - kGuardSamples;
            // Positions count from the block's first sample, so the front guard is negative. For
            // start 16 and count 16, positions 16 to 31 may change and 32 is reported.
            const bool inside = position >= start && position < start + count;
            if (!inside &&
                std::bit_cast<uint32_t>(after[i]) != std::bit_cast<uint32_t>(before[n][i])) {
                m_findings.push_back("pin " + std::to_string(n) + " \"" + m_pins[n].name +
                                     "\": sample " + std::to_string(position) +
                                     " written outside the stretch [" + std::to_string(start) +
                                     ", " + std::to_string(start + count) + ")");
                // One finding a pin and call is enough; a long overrun would otherwise add one for
                // each sample.
                break;
            }
        }
    }
}

// A pin's own storage (not another's, in place or shared) holds the stretch at
// kGuardSamples + start: the samples kept lie in [start, start + kGuardSamples) and
// [kGuardSamples + start + count, start + count + 2 * kGuardSamples) of it.
void AudioInstance::keepAround(int32_t start, int32_t count) {
    for (HostPin& pin : m_pins) {
        if (!isAudio(pin) || pin.buffer_owner >= 0 || pin.external != nullptr) {
            continue;
        }
        // Both windows stay inside the storage as long as start is not negative and start + count
        // does not pass the block size; the guards supply the room at the block's edges.
        const auto before = pin.storage.begin() + start;
        const auto after = before + kGuardSamples + count;
        std::copy_n(before, kGuardSamples, pin.around.begin());
        std::copy_n(after, kGuardSamples, pin.around.begin() + kGuardSamples);
    }
}

// Must get the same start and count as the keepAround() before it, or it compares different
// samples.
void AudioInstance::checkAround(int32_t start, int32_t count) {
    for (size_t n = 0; n < m_pins.size(); ++n) {
        HostPin& pin = m_pins[n];
        if (!isAudio(pin) || pin.buffer_owner >= 0 || pin.external != nullptr) {
            continue;
        }
        const auto before = pin.storage.begin() + start;
        const auto after = before + kGuardSamples + count;
        const auto same = [](float a, float b) {
            return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
        };
        if (std::equal(before, before + kGuardSamples, pin.around.begin(), same) &&
            std::equal(after, after + kGuardSamples, pin.around.begin() + kGuardSamples, same)) {
            continue;
        }
        // Put back as they were, so a stray write neither spoils neighbouring samples nor damages
        // the guards for later checks.
        std::copy_n(pin.around.begin(), kGuardSamples, before);
        std::copy_n(pin.around.begin() + kGuardSamples, kGuardSamples, after);
        // The host's own work, not the module's call.
        const pxrt::Paused paused;
        m_findings.push_back("pin " + std::to_string(n) + " \"" + pin.name +
                             "\": a sample within " + std::to_string(kGuardSamples) +
                             " of the stretch written outside it");
    }
}

void AudioInstance::holdOutputs(int32_t start, int32_t count) {
    for (size_t n = 0; n < m_pins.size(); ++n) {
        HostPin& pin = m_pins[n];
        if (isAudio(pin) && pin.direction == DR_OUT) {
            std::fill_n(buffer(static_cast<int32_t>(n)) + start, count, pin.held);
        }
    }
}

// Works in rounds, because a module handling one event may post another for the same clock; the
// next round picks that one up. Both the rounds and the total deliveries are capped, so a module
// that keeps posting cannot hold the clock still.
void AudioInstance::deliverDue() {
    int32_t delivered = 0;
    for (int32_t round = 0; round < kMaxRoundsPerClock; ++round) {
        // A member, cleared each round: once grown, delivering events allocates nothing.
        std::vector<Queued>& due = m_due;
        due.clear();
        const auto is_due = [this](const Queued& q) {
            return distance(m_clock, q.event.time_stamp) <= 0;
        };
        std::copy_if(m_queue.begin(), m_queue.end(), std::back_inserter(due), is_due);
        if (due.empty()) {
            return;
        }
        // Taken out of the queue before delivery, since the module's calls back may append to the
        // queue while these are handled.
        std::erase_if(m_queue, is_due);
        // The order numbers are unique, so this order is total: no stable sort (which takes
        // a buffer) is needed.
        std::sort(due.begin(), due.end(), [this](const Queued& a, const Queued& b) {
            const int32_t da = distance(m_clock, a.event.time_stamp);
            const int32_t db = distance(m_clock, b.event.time_stamp);
            return da != db ? da < db : a.order < b.order;
        });
        for (size_t i = 0; i < due.size(); ++i) {
            if (delivered == kMaxDeliveriesPerClock) {
                dropRunaway(due.size() - i);
                return;
            }
            const Queued& q = due[i];
            if (q.event.time_stamp != m_clock) {
                m_findings.push_back("event of kind " + std::to_string(q.event.event_kind) +
                                     " for clock " + std::to_string(q.event.time_stamp) +
                                     " delivered late, at " + std::to_string(m_clock));
            }
            // Stored before deliver(), which copies pin values into the module's members ahead of
            // the event.
            if (q.value) {
                m_pins.at(static_cast<size_t>(q.event.data)).value_bits = *q.value;
            }
            deliver(q.event);
            ++delivered;
        }
    }
    // Events left after the last round stay queued and are delivered, and reported as late, once
    // the clock has moved on.
    if (std::any_of(m_queue.begin(), m_queue.end(), [this](const Queued& q) {
            return distance(m_clock, q.event.time_stamp) <= 0;
        })) {
        m_findings.push_back("events still posted for clock " + std::to_string(m_clock) +
                             " after " + std::to_string(kMaxRoundsPerClock) +
                             " rounds; time moves on");
    }
}

void AudioInstance::dropRunaway(size_t still_due) {
    // The events still due now are dropped, not kept for later: kept, they would come
    // back late at every following clock and the queue would only grow.
    const auto is_due = [this](const Queued& q) {
        return distance(m_clock, q.event.time_stamp) <= 0;
    };
    // The undelivered rest of the current round has already left the queue, so it is passed in and
    // added: 5 left in the round and 3 newly posted make 8 dropped.
    const size_t dropped =
        still_due + static_cast<size_t>(std::count_if(m_queue.begin(), m_queue.end(), is_due));
    std::erase_if(m_queue, is_due);
    m_findings.push_back(std::to_string(kMaxDeliveriesPerClock) + " events delivered at clock " +
                         std::to_string(m_clock) +
                         " and still more due: the module posts faster than time moves; " +
                         std::to_string(dropped) + " dropped");
}

void AudioInstance::deliver(const PxEvent& e) {
    if (m_record == nullptr) {
        return;
    }
    writeMembers();
    // The module gets a copy that it may alter without changing the host's event, whose kind is
    // read again below.
    PxEvent copy = e;
    {
        const PluginCall inside(kModuleSubject, "an event", unbound());
        const EntryCall entry(*this, m_watch);
        m_record->event_entry(m_record->object, &copy);
    }
    // Cleared after the call, so the module is awake after a pin status event even if it asked to
    // sleep while handling it.
    if (e.event_kind == EV_PIN_STATUS) {
        m_sleeping = false;  // the next input state change wakes a sleeping module
    }
}

// Saves the thread and watch it replaces, so entries can nest: when an inner call ends, the outer
// one's values are back in force.
AudioInstance::EntryCall::EntryCall(AudioInstance& audio, pxrt::Tally* watch)
    : m_audio(audio),
      m_thread_before(audio.m_entry_thread),
      m_host_before(std::exchange(audio.m_host_watch, pxrt::watched())),
      m_watching(watch) {
    m_audio.m_entry_thread = std::this_thread::get_id();
    ++m_audio.m_entries;
}

AudioInstance::EntryCall::~EntryCall() {
    --m_audio.m_entries;
    m_audio.m_entry_thread = m_thread_before;
    m_audio.m_host_watch = m_host_before;
}

// Handles every call the module makes to the host. A call from the wrong place or thread is
// reported but still answered, and each one is logged with its answer.
intptr_t AudioInstance::answer(int32_t code, int32_t index, int32_t value, void* ptr, float opt) {
    // The audio side calls back only from within the host's call into it, on its thread.
    if (m_entries == 0 || std::this_thread::get_id() != m_entry_thread) {
        const pxrt::Paused paused;  // the module's fault, not the host's work
        m_findings.push_back("host callback " + std::to_string(code) +
                             " made outside the host's call into the module or on another "
                             "thread than it");
    }
    HostCall call = made(code, index, value, ptr, opt);
    call.clock = m_clock;
    call.process_entry = m_record != nullptr ? m_record->process_entry : nullptr;
    // A pin number out of range changes nothing and answers 0.
    const bool pin_ok = index >= 0 && index < pinCount();
    intptr_t result = 0;
    switch (code) {
    case HOST_SET_PIN_STATUS:
        if (pin_ok) {
            HostPin& pin = m_pins[static_cast<size_t>(index)];
            pin.out_state = static_cast<state_type>(value);
            // The state's clock arrives in the pointer argument, as a number and not an address.
            pin.out_state_clock = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ptr));
            if (pin.member != nullptr && !isAudio(pin)) {
                // Read now, because the module may change the member again before anyone looks at
                // the log.
                call.member_bits = memberValue(index);
            }
        }
        break;
    case HOST_IS_PIN_CONNECTED:
        result = pin_ok ? 1 : 0;
        break;
    case HOST_GET_SAMPLE_CLOCK:
        result = static_cast<intptr_t>(m_clock);
        break;
    case HOST_GET_PIN_BUFFER:
        result = pin_ok ? reinterpret_cast<intptr_t>(buffer(index)) : 0;
        break;
    case HOST_GET_BLOCK_START_CLOCK:
        result = static_cast<intptr_t>(blockStart());
        break;
    case HOST_SLEEP:
        // True for the request that puts an awake module to sleep, false for repeats while it
        // sleeps.
        call.falls_asleep = !m_sleeping;
        m_sleeping = true;
        break;
    case HOST_GET_PIN_COUNT:
        m_pins_asked = true;
        result = pinCount();
        break;
    case HOST_ADD_EVENT:
        // The event lives on the module's stack: copied now.
        if (ptr != nullptr) {
            call.event = *static_cast<const PxEvent*>(ptr);
            // Joins the same queue as the host's events: one due now is delivered in a following
            // round, and a later one cuts run()'s stretch at its clock.
            m_queue.push_back({call.event, m_next_order++, std::nullopt});
        }
        break;
    case HOST_PROCESS_CHANGED:
        // Takes effect at the next processing call; one already under way finishes in the old
        // routine.
        m_process = m_record->process_entry;
        break;
    // Nothing to do here: the call is kept in the log below and answered with 0.
    case HOST_MIDI_OUT:
        break;
    default: {
        const pxrt::Paused paused;  // the module's fault, not the host's work
        m_findings.push_back("unknown host code " + std::to_string(code));
        break;
    }
    }
    call.answer = result;
    m_log.push_back(call);
    return result;
}

}  // namespace pxhost
