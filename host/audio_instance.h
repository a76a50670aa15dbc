// One audio-side module instance driven by the reference host.
//
// The host owns the sample buffers and the sample clock, writes bound members,
// calls the processing routine in stretches, keeps a time-ordered event queue
// and answers every HOST_... callback. Every callback is logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host_call_log.h"
#include "plugin_library.h"
#include "px_records.h"
#include "realtime_watch.h"

namespace pxhost {

// What the host says of a module that unbound() describes.
inline constexpr const char* kUnboundFinding =
    "open() never asked for the pin count: does it call the base class?";

struct AudioConfig {
    float sample_rate = 44100.0f;
    int32_t block_size = 1024;
    // Answer to HOST_GET_PIN_COUNT; by default the number of audio-side descriptions.
    std::optional<int32_t> pin_count;
    // Output k shares the buffer of input k (audio pins, in pin order).
    bool in_place = false;
    // Report any sample written outside the stretch of a processing call.
    bool check_stretch_writes = false;
    // Report a sample written next to the stretch: only the guard samples on each side of
    // it are compared, at little cost, while a whole file plays.
    bool check_stretch_edges = false;
    // Sample clock at open; block boundaries are counted from it.
    uint32_t start_clock = 0;
};

// One host callback as the module made it.
struct HostCall {
    int32_t code = 0;
    int32_t index = 0;
    int32_t value = 0;
    intptr_t ptr = 0;
    float opt = 0.0f;
    uint32_t clock = 0;                      // sample clock when the call was made
    PXProcessEntry process_entry = nullptr;  // the record's routine at the time of the call
    PxEvent event{};                         // copy of the event for HOST_ADD_EVENT
    // HOST_SET_PIN_STATUS of a bound value pin: its member's value at the call, in the
    // representation of AudioInstance::memberValue.
    int32_t member_bits = 0;
    // HOST_SLEEP from a module that was awake: it falls asleep (a repeated request does not).
    bool falls_asleep = false;
    intptr_t answer = 0;
};

// An audio-side pin as the host numbers it.
struct HostPin {
    int32_t description = -1;  // description index, -1 for a repeated pin
    int32_t datatype = 0;
    int32_t direction = 0;
    void* member = nullptr;  // bound member, or null
    std::string name;
    std::vector<float> storage;      // DT_FSAMPLE: guard + block + guard
    std::vector<float> around;       // DT_FSAMPLE: the samples next to the stretch, kept
    int32_t buffer_owner = -1;       // in-place: pin whose storage this pin uses
    int32_t value_bits = 0;          // value pins: current value in the member's representation
    state_type out_state = ST_STOP;  // outputs: last state the module reported
    uint32_t out_state_clock = 0;
    float held = 0.0f;          // outputs: last sample produced, held while the module sleeps
    float* external = nullptr;  // a buffer the host keeps elsewhere, in place of storage
};

class AudioInstance;
using AudioCallLog = HostCallLog<AudioInstance, PXMod_struct_base2, HostCall, &HostCall::code>;

class AudioInstance : public AudioCallLog {
public:
    static constexpr int32_t kGuardSamples = 16;
    // A module posting events for the current time must not stall the host. Deliveries at
    // one sample clock go in rounds (the events due, then those they posted for the same
    // clock...): after kMaxRoundsPerClock rounds the rest waits for the next clock (a
    // finding; one event per round, as a choke with phases of zero length posts, ends
    // here). Events that fan out (each posting several) are cut at kMaxDeliveriesPerClock
    // deliveries at one clock: the events still due are dropped, with a finding that
    // counts them, so neither time nor the queue runs away.
    static constexpr int32_t kMaxRoundsPerClock = 64;
    static constexpr int32_t kMaxDeliveriesPerClock = 1024;
    // Room the event queues and the log take when made, so that a period with many events
    // (several values set at once) grows nothing on the audio thread.
    static constexpr size_t kEventRoom = kMaxDeliveriesPerClock;

    AudioInstance(const PluginLibrary& plugin, int32_t module_index, AudioConfig config = {});
    ~AudioInstance();  // closes the module if it is still open
    AudioInstance(const AudioInstance&) = delete;
    AudioInstance& operator=(const AudioInstance&) = delete;

    bool valid() const { return m_record != nullptr; }
    PXMod_struct_base2* record() const { return m_record; }
    // A request through the record's dispatch entry; 0 when there is no module (makeModule
    // answered null, or the module closed).
    intptr_t request(int32_t code, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

    // Descriptions 0, 1, ... until one answers 0, each in a cleared record.
    std::vector<PXPinProperties> describe();
    // Sample rate, block size, descriptions, MOD_OPEN; writes defaults and buffers.
    void open();
    // MOD_CLOSE; the record is gone afterwards.
    intptr_t close();

    // ---- Pins ---------------------------------------------------------------------
    int32_t pinCount() const { return static_cast<int32_t>(m_pins.size()); }
    const HostPin& pin(int32_t n) const { return m_pins.at(static_cast<size_t>(n)); }
    // Index of the audio-side pin with this name and direction, or -1.
    int32_t findPin(const std::string& name, int32_t direction) const;
    // The block buffer of a DT_FSAMPLE pin (block_size samples).
    float* buffer(int32_t n);
    bool guardsIntact(int32_t n) const;
    // A stream state change of an input, delivered as EV_PIN_STATUS at the current clock.
    void setInputState(int32_t n, state_type state);
    // The same at a later clock of the current stretch (a patch's host forwards another
    // module's output state); a clock already passed means now. With `value`, a value
    // pin takes it just before the event is delivered.
    void setInputStateAt(int32_t n, state_type state, uint32_t clock,
                         std::optional<int32_t> value = std::nullopt);
    // A DT_FSAMPLE pin reads or writes `samples` (block_size of them, kept by the host
    // elsewhere: another module's output, a file's channel) instead of its own buffer.
    void shareBuffer(int32_t n, float* samples);
    // A new value of a value pin: written to its member, then ST_ONE_OFF is delivered.
    void setValueFloat(int32_t n, float value);
    void setValueInt(int32_t n, int32_t value);
    float memberFloat(int32_t n) const;
    // A value pin's bound member read in its type's width (bool 0 or 1, enum widened,
    // float bits); the host's value for an unbound pin.
    int32_t memberValue(int32_t n) const;

    // ---- Time -------------------------------------------------------------------
    // Advances the sample clock by `frames`, delivering due events and calling the
    // processing routine for every stretch between them; stretches never cross a block.
    void run(int32_t frames);
    // One processing call for exactly this stretch of the current block (no events),
    // checked like the calls of run.
    void processStretch(int32_t start, int32_t count);
    uint32_t clock() const { return m_clock; }
    uint32_t blockStart() const { return m_clock - (m_clock - m_clock_origin) % blockSize(); }
    bool sleeping() const { return m_sleeping; }
    int32_t blockSize() const { return m_config.block_size; }
    const AudioConfig& config() const { return m_config; }
    size_t pendingEvents() const { return m_queue.size(); }
    // Delivers an event through the event entry now, with the clock at its time stamp.
    void deliver(const PxEvent& e);

    // ---- Observation -------------------------------------------------------------
    // Counts what the module calls during its processing, event and request entries
    // (MOD_CLOSE excepted) into `tally` (null: nothing counted), its callbacks to the host
    // left out (see realtime_watch.h).
    void watchModule(pxrt::Tally* tally) { m_watch = tally; }
    // log(), clearLog(), count(code) and findings() (writes outside a stretch, events
    // delivered late...) come from AudioCallLog.
    // Whether the module was opened without asking for its pin count during MOD_OPEN, as
    // a module does whose open() leaves out its base class's (kUnboundFinding).
    bool unbound() const { return m_opened && !m_pins_asked; }
    // A finding for each value pin whose default text does not read (pin_values.h), as the
    // pins were built at the last open.
    const std::vector<std::string>& defaultFindings() const { return m_default_findings; }

private:
    friend AudioCallLog;
    intptr_t answer(int32_t code, int32_t index, int32_t value, void* ptr, float opt);
    void buildPins(const std::vector<PXPinProperties>& descriptions);
    void writeMembers();
    void callProcess(int32_t start, int32_t count);
    // One call of the processing routine; with check_stretch_writes, reports any sample
    // written outside [start, start + count).
    void processChecked(int32_t start, int32_t count);
    // [the thread that processes] With check_stretch_edges: keeps the kGuardSamples
    // samples on each side of the stretch, then reports (and mends) a change to them.
    void keepAround(int32_t start, int32_t count);
    void checkAround(int32_t start, int32_t count);
    void holdOutputs(int32_t start, int32_t count);
    void deliverDue();
    // Drops every event due now when kMaxDeliveriesPerClock is reached; `still_due` of
    // the current round were not delivered.
    void dropRunaway(size_t still_due);
    bool isAudio(const HostPin& p) const { return p.datatype == DT_FSAMPLE; }

    // While the host is inside one of the module's entries: the thread the module may call
    // back on, and the real-time watch of its calls.
    class EntryCall {
    public:
        EntryCall(AudioInstance& audio, pxrt::Tally* watch);
        ~EntryCall();
        EntryCall(const EntryCall&) = delete;
        EntryCall& operator=(const EntryCall&) = delete;

    private:
        AudioInstance& m_audio;
        std::thread::id m_thread_before;
        pxrt::Tally* m_host_before;
        pxrt::Watching m_watching;
    };

    struct Queued {
        PxEvent event;
        uint64_t order;
        std::optional<int32_t> value;  // EV_PIN_STATUS of a value pin: its new value
    };

    const PluginLibrary& m_plugin;
    AudioConfig m_config;
    PXMod_struct_base2* m_record = nullptr;
    PXProcessEntry m_process = nullptr;
    // Whether MOD_OPEN has been sent, and whether the module asked for its pins during the
    // last one: a module opened without doing so left out its base class's open().
    bool m_opened = false;
    bool m_pins_asked = false;
    std::vector<HostPin> m_pins;
    std::vector<std::string> m_default_findings;
    std::vector<Queued> m_queue;
    std::vector<Queued> m_due;  // deliverDue's events of one round
    uint64_t m_next_order = 0;
    uint32_t m_clock = 0;
    uint32_t m_clock_origin = 0;
    bool m_sleeping = false;
    pxrt::Tally* m_watch = nullptr;
    std::thread::id m_entry_thread;  // of the host's call into the module under way
    int32_t m_entries = 0;           // how deep the host is in calls into the module
};

}  // namespace pxhost
