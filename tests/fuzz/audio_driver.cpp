/*
 * Turns a stream of input bytes into host calls on up to four live audio instances and gathers
 * what goes wrong in m_broken. Each act decodes one choice: query the registry, make an instance,
 * or do something to one held in m_slots. An action on an instance passes through checkSlot, which
 * hands on new findings, looks at the guard samples and, given a trace, writes down calls and pin
 * contents. The order of the reads is the input format, so a read added, dropped or moved gives
 * stored inputs another meaning.
 */
#include "audio_driver.h"

#include <algorithm>

#include "hostile_values.h"
#include "px_codes.h"
#include "px_rules.h"

namespace pxfuzz {
namespace {

constexpr size_t kMaxInstances = 4;
constexpr int32_t kBlockSizes[] = {1, 2, 3, 7, 16, 64, 100, 256, 1024, 4096};
// Sample clocks at open: anywhere, or within this many samples before the 32-bit wrap-around.
constexpr uint32_t kWrapWindow = 0x1000;
// Longest run of one action, in blocks.
constexpr uint32_t kMaxRunBlocks = 4;

// Requests a host may send at any time besides open, close and descriptions: the ones
// with a meaning, and codes without one (7 and 10 a host never sends).
constexpr int32_t kOtherRequests[] = {
    MOD_RESUME, MOD_GUI_NOTIFY, MOD_GET_PROCESS_INFO, 4, 5, 9, 11, 14, 15, 100, -1,
    INT32_MIN,  INT32_MAX,
};
// Event kinds a host delivers of its own accord; EV_RUN_DELAYED comes only as posted.
constexpr int32_t kEventKinds[] = {EV_PIN_STATUS, EV_MIDI, 1, 3, 6, 20, 22, -1, INT32_MIN};

// What the host notes when a module keeps posting events for the current sample clock
// (the choke with phases of zero length does): a matter of the host, not a fault.
constexpr const char* kAllowedFindings[] = {"events still posted for clock", "delivered late"};

bool allowedFinding(const std::string& finding) {
    return std::any_of(
        std::begin(kAllowedFindings), std::end(kAllowedFindings),
        [&](const char* allowed) { return finding.find(allowed) != std::string::npos; });
}

}  // namespace

// The plug-in and the list are held by reference and the trace by pointer. They must outlive the
// driver, since its destructor may still close instances and add to the list and the trace.
AudioDriver::AudioDriver(const pxhost::PluginLibrary& plugin, int32_t module_count,
                         std::vector<std::string>& broken, SessionTrace* trace)
    : m_plugin(plugin), m_module_count(module_count), m_broken(broken), m_trace(trace) {}

AudioDriver::~AudioDriver() { closeAll(); }

void AudioDriver::act(ByteReader& in) {
    // Values 0 to 11 are AudioAction codes, 12 queries the registry and 13 makes an instance. With
    // no instance alive, 0 to 11 make one too, so a slot is drawn only from a list that has one.
    const uint32_t choice = in.below(kAudioActionCount + 2);
    if (choice == kAudioActionCount) {
        checkRegistry(in);
    } else if (choice == kAudioActionCount + 1 || m_slots.empty()) {
        make(in);
    } else {
        Slot& slot = m_slots[in.below(static_cast<uint32_t>(m_slots.size()))];
        actOn(slot, static_cast<AudioAction>(choice), in);
    }
}

// Clearing the list makes a second call do nothing, so the destructor repeats no answer after an
// explicit call. Call this before reading the list or the trace if the close answers are to be in
// them.
void AudioDriver::closeAll() {
    for (Slot& slot : m_slots) {
        const intptr_t answer = slot.audio->close();
        traceAnswer(answer);
        if (answer != 1) {
            m_broken.push_back("MOD_CLOSE did not answer 1");
        }
    }
    m_slots.clear();
}

void AudioDriver::make(ByteReader& in) {
    if (m_slots.size() >= kMaxInstances) {
        return;
    }
    // Either an arbitrary index, which may name no row, or one within the rows. In an empty
    // registry below answers 0, which is no row either, so null is then the expected answer.
    const int32_t index =
        in.flag() ? integer(in)
                  : static_cast<int32_t>(in.below(static_cast<uint32_t>(m_module_count)));
    pxhost::AudioConfig config;
    config.sample_rate = floatValue(in);
    config.block_size = in.pick(kBlockSizes);
    // Unsigned arithmetic wraps: 0u - 0x1000 is 0xFFFFF000, and adding 0 to 0xFFF stays at or
    // below 0xFFFFFFFF. At most 0x1000 samples are then left before the clock passes zero.
    config.start_clock = in.flag() ? in.u32() : 0u - kWrapWindow + in.below(kWrapWindow);
    config.in_place = in.flag();
    config.check_stretch_writes = true;
    auto audio = std::make_unique<pxhost::AudioInstance>(m_plugin, index, config);
    const bool row = index >= 0 && index < m_module_count;
    // Both directions count: a row must give a module and any other index none. With a count of 3,
    // indices 0 to 2 are rows, -1 and 3 are not.
    if (audio->valid() != row) {
        m_broken.push_back("makeModule(" + std::to_string(index) + ", 1) answered " +
                           (row ? "null for a row" : "a module for no row"));
    }
    if (audio->valid()) {
        m_slots.push_back({std::move(audio)});
    }
}

void AudioDriver::actOn(Slot& slot, AudioAction action, ByteReader& in) {
    pxhost::AudioInstance& audio = *slot.audio;
    switch (action) {
    case kOpen:
        if (!slot.open) {
            audio.open();
            slot.open = true;
        }
        break;
    case kDescribe: {
        // Zeroed first, because the index may name no pin: fields left unfilled then read as null
        // or 0 and enter the trace as the same values in each build.
        PXPinProperties properties{};
        traceAnswer(audio.request(MOD_GET_PIN_PROPERTIES, integer(in), 0, &properties));
        if (m_trace != nullptr) {
            for (const char* text :
                 {properties.name, properties.default_text, properties.type_options}) {
                m_trace->add(std::string(text != nullptr ? text : "(null)"));
            }
            for (const int32_t field :
                 {properties.direction, properties.datatype, properties.flags}) {
                m_trace->add(static_cast<uint64_t>(field));
            }
        }
        break;
    }
    case kSampleRate:
        traceAnswer(audio.request(MOD_NEW_SAMPLE_RATE, 0, 0, nullptr, floatValue(in)));
        break;
    case kBlockSize:
        traceAnswer(
            audio.request(MOD_NEW_BLOCK_SIZE, 0, in.flag() ? audio.blockSize() : integer(in)));
        break;
    case kSamples:
        writeSamples(audio, in);
        break;
    case kValue: {
        const int32_t n = choosePin(audio, in, [](const pxhost::HostPin& p) {
            return p.direction == DR_IN && p.datatype != DT_FSAMPLE;
        });
        if (n >= 0) {
            audio.setValueInt(n, in.flag() ? static_cast<int32_t>(floatBits(in)) : integer(in));
        }
        break;
    }
    case kInputState: {
        const int32_t n =
            choosePin(audio, in, [](const pxhost::HostPin& p) { return p.direction == DR_IN; });
        if (n >= 0) {
            audio.setInputState(n, static_cast<state_type>(in.below(ST_RUN + 1)));
        }
        break;
    }
    case kEvent: {
        // Any kind, any pin number, any state, at the current sample clock.
        const int32_t kind = in.pick(kEventKinds);
        const int32_t value1 = in.flag() ? static_cast<int32_t>(in.below(ST_RUN + 1)) : integer(in);
        const int32_t value2 = integer(in);
        const intptr_t data =
            in.flag() ? static_cast<intptr_t>(in.below(audio.pinCount() + 1)) : integer(in);
        audio.deliver(PxEvent{audio.clock(), kind, value1, value2, data, nullptr});
        break;
    }
    case kRun: {
        // The + 1 lets both ends occur: a block of 64 gives 0 to 256 frames, from an empty run to
        // four full blocks.
        const uint32_t frames =
            in.below(kMaxRunBlocks * static_cast<uint32_t>(audio.blockSize()) + 1);
        audio.run(static_cast<int32_t>(frames));
        break;
    }
    case kStretch:
        // A sleeping module is not called; any stretch inside the block is fair.
        if (!audio.sleeping()) {
            const auto block = static_cast<uint32_t>(audio.blockSize());
            // start may equal the block size, and below(1) then leaves a count of 0. With a block
            // of 7, a start of 5 allows counts 0 to 2, so the stretch ends at 7 at the latest.
            const uint32_t start = in.below(block + 1);
            const uint32_t count = in.below(block - start + 1);
            audio.processStretch(static_cast<int32_t>(start), static_cast<int32_t>(count));
        }
        break;
    case kRequest: {
        // Read one by one: the order in which arguments are evaluated is unspecified.
        const int32_t code = in.pick(kOtherRequests);
        const int32_t index = integer(in);
        const int32_t value = integer(in);
        const intptr_t answer = audio.request(code, index, value, nullptr, floatValue(in));
        // The shared info record's address differs from build to build; that there is one
        // does not.
        traceAnswer(code == MOD_GET_PROCESS_INFO ? answer != 0 : answer);
        break;
    }
    case kClose:
    default:
        break;
    }
    // Runs even when the action did nothing, and before closing, because the instance is gone once
    // its slot is erased.
    checkSlot(slot);
    if (action == kClose) {
        const intptr_t answer = audio.close();
        traceAnswer(answer);
        if (answer != 1) {
            m_broken.push_back("MOD_CLOSE did not answer 1");
        }
        // Picks the slot by its address. The instance is destroyed here and the reference no
        // longer names it, so nothing may use slot after this step.
        std::erase_if(m_slots, [&](const Slot& s) { return &s == &slot; });
    }
}

void AudioDriver::writeSamples(pxhost::AudioInstance& audio, ByteReader& in) {
    const int32_t n = choosePin(audio, in, [](const pxhost::HostPin& p) {
        return p.direction == DR_IN && p.datatype == DT_FSAMPLE;
    });
    if (n < 0) {
        return;
    }
    float* samples = audio.buffer(n);
    const auto block = static_cast<uint32_t>(audio.blockSize());
    // first lies inside the block and count is at least 1: with a block of 16 and first at 10,
    // count is 1 to 6, so the last index written is at most 15.
    const uint32_t first = in.below(block);
    const uint32_t count = in.below(block - first) + 1;
    // One value for the whole range, or a value for each sample.
    const bool each = in.flag();
    float value = floatValue(in);
    for (uint32_t i = 0; i < count; ++i) {
        samples[first + i] = value;
        if (each) {
            value = floatValue(in);
        }
    }
}

void AudioDriver::checkRegistry(ByteReader& in) {
    const int32_t index = integer(in);
    const bool row = index >= 0 && index < m_module_count;
    // A row must answer 1 and any other index 0. The texts are read only after a 1, and a field
    // the plug-in leaves alone stays null.
    PXModuleProperties properties{};
    const int32_t answer = m_plugin.getModuleProperties(index, &properties);
    traceAnswer(answer);
    if (answer == 1 && m_trace != nullptr) {
        for (const char* text : {properties.name, properties.id, properties.about}) {
            m_trace->add(std::string(text != nullptr ? text : "(null)"));
        }
    }
    if (answer != (row ? 1 : 0)) {
        m_broken.push_back("getModuleProperties(" + std::to_string(index) + ") answered wrongly");
    }
    // A kind other than 1 or 2 makes nothing, whatever the row.
    const int32_t kind = integer(in);
    // The two real kinds are ruled out before the call is made, since a record they gave would
    // have to be kept and closed, which this check does not do.
    if (kind != kKindAudio && kind != kKindGui &&
        m_plugin.makeModule(index, kind, nullptr, nullptr) != nullptr) {
        m_broken.push_back("makeModule answered a record for kind " + std::to_string(kind));
    }
}

void AudioDriver::checkSlot(Slot& slot) {
    pxhost::AudioInstance& audio = *slot.audio;
    const auto& findings = audio.findings();
    // The findings stay in the instance, so findings_seen marks where the last check stopped: with
    // 2 seen and 3 present, only index 2 is looked at.
    for (size_t i = slot.findings_seen; i < findings.size(); ++i) {
        if (!allowedFinding(findings[i])) {
            m_broken.push_back(findings[i]);
        }
    }
    slot.findings_seen = findings.size();
    for (int32_t n = 0; n < audio.pinCount(); ++n) {
        if (!audio.guardsIntact(n)) {
            m_broken.push_back("pin " + std::to_string(n) + ": a guard sample was overwritten");
        }
    }
    // Has to come before clearLog, because traceSlot reads the calls logged since the previous
    // check.
    if (m_trace != nullptr) {
        traceSlot(audio);
    }
    // Only the findings are kept: the log would grow with every call.
    audio.clearLog();
}

void AudioDriver::traceAnswer(intptr_t answer) {
    if (m_trace != nullptr) {
        m_trace->add(static_cast<uint64_t>(answer));
    }
}

// Needs a trace; checkSlot tests for one before calling. Values go in by position, without a name,
// so a call more or less in one build shifts what follows it.
void AudioDriver::traceSlot(const pxhost::AudioInstance& audio) {
    SessionTrace& trace = *m_trace;
    for (const pxhost::HostCall& call : audio.log()) {
        for (const int64_t field : {int64_t{call.code}, int64_t{call.index}, int64_t{call.value},
                                    int64_t{call.clock}, int64_t{call.member_bits}}) {
            trace.add(static_cast<uint64_t>(field));
        }
        trace.add(call.opt);
        // A buffer's address differs from build to build; time stamps travel as pointers.
        trace.add(static_cast<uint64_t>(call.code == HOST_GET_PIN_BUFFER ? call.answer != 0
                                                                         : call.answer));
        if (call.code == HOST_SET_PIN_STATUS || call.code == HOST_MIDI_OUT) {
            trace.add(static_cast<uint64_t>(call.ptr));
        }
        if (call.code == HOST_ADD_EVENT) {
            for (const int64_t field :
                 {int64_t{call.event.time_stamp}, int64_t{call.event.event_kind},
                  int64_t{call.event.value1}, int64_t{call.event.value2}}) {
                trace.add(static_cast<uint64_t>(field));
            }
        }
    }
    trace.add(uint64_t{audio.sleeping()});
    for (int32_t n = 0; n < audio.pinCount(); ++n) {
        const pxhost::HostPin& pin = audio.pin(n);
        if (pin.datatype == DT_FSAMPLE) {
            for (const float sample : pin.storage) {
                trace.add(sample);
            }
        } else if (pin.member != nullptr) {
            trace.add(static_cast<uint64_t>(audio.memberValue(n)));
        }
    }
}

template <typename Wanted>
int32_t AudioDriver::choosePin(const pxhost::AudioInstance& audio, ByteReader& in,
                               Wanted wanted) const {
    // Gathers the matches first so that one draw can reach each of them: if pins 1, 4 and 5 pass,
    // a byte of 7 gives 7 % 3 = 1, which is pin 4. With no match nothing is read from the input.
    std::vector<int32_t> pins;
    for (int32_t n = 0; n < audio.pinCount(); ++n) {
        if (wanted(audio.pin(n))) {
            pins.push_back(n);
        }
    }
    return pins.empty() ? -1 : pins[in.below(static_cast<uint32_t>(pins.size()))];
}

}  // namespace pxfuzz
