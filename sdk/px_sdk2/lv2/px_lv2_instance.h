// One module played by an LV2 host: the module's host inside the bundle's binary.
//
// It keeps the promises the module relies on from any host: sample rate and block size
// before MOD_OPEN, the pins described and their members written before every processing
// call, processing in stretches that never cross a block (blocks are counted from the
// sample clock at open), the sample clock, posted events delivered at their time even
// when it falls in a later run(), the stream state of every input (an audio port is a
// running stream from the first run()), sleep (a sleeping module's audio outputs hold the
// last sample it produced until the next input state change wakes it). A control port
// whose value changed reaches the module at the start of run() as the host's value
// change does: the member written, then ST_ONE_OFF delivered.
//
// Threads: the constructor, activate(), deactivate() and the destructor are called by
// the LV2 host's instantiation thread; connect() and run() by its audio thread, one at a
// time. run() allocates, locks, waits and prints nothing: every room it needs is taken in
// the constructor.
#pragma once

#include <cstdint>
#include <vector>

#include "px_lv2_ports.h"
#include "px_lv2_registry.h"
#include "px_records.h"

namespace px_lv2 {

class Instance {
public:
    // pxhost's default block, so that a host that names no block length plays as it does.
    static constexpr int32_t kDefaultBlockSize = 512;
    // Events waiting at once; a module posting more loses the newest (it cannot be given
    // memory on the audio thread).
    static constexpr size_t kEventRoom = 256;
    // As the reference host: deliveries at one clock go in rounds (the events due, then
    // those they posted for the same clock...); after kMaxRoundsPerClock the rest waits
    // for the next clock, and beyond kMaxDeliveriesPerClock the events due are dropped.
    static constexpr int32_t kMaxRoundsPerClock = 64;
    static constexpr int32_t kMaxDeliveriesPerClock = 1024;

    Instance(Entries entries, const ExportedModule& module, float sample_rate, int32_t block_size);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Whether the module was made and opened.
    bool valid() const { return m_record != nullptr; }
    void connect(uint32_t port, void* data);
    // A fresh module for a host that plays again after deactivate().
    void activate();
    void deactivate() { m_played = m_played || m_started; }
    void run(uint32_t frames);

    int32_t blockSize() const { return m_block_size; }

private:
    struct Pin {
        int32_t datatype = 0;
        int32_t direction = DR_IN;
        void* member = nullptr;
        std::vector<float> buffer;  // audio pins: one block
        float* port = nullptr;      // the connected LV2 buffer (audio) or value (control)
        int32_t value_bits = 0;     // value inputs: the value the module has
        float held = 0.0f;          // audio outputs: last sample, held while asleep
    };
    struct Queued {
        PxEvent event;
        uint64_t order;
    };

    static intptr_t callback(PXMod_struct_base2* record, int32_t code, int32_t index, int32_t value,
                             void* ptr, float opt);
    intptr_t answer(int32_t code, int32_t index, int32_t value, void* ptr);
    void open();
    void close();
    void writeMembers();
    void applyControls();
    void post(const PxEvent& e);
    void deliverDue();
    void deliver(const PxEvent& e);
    void process(int32_t start, int32_t count);
    void writeControlOutputs();
    int32_t stretchEnd(int32_t length) const;
    uint32_t blockStart() const;

    Entries m_entries;
    const ExportedModule& m_module;
    float m_sample_rate;
    int32_t m_block_size;
    PXMod_struct_base2* m_record = nullptr;
    PXProcessEntry m_process = nullptr;
    std::vector<Pin> m_pins;
    std::vector<Queued> m_queue;  // kEventRoom reserved
    uint64_t m_next_order = 0;
    uint32_t m_clock = 0;
    bool m_sleeping = false;
    bool m_started = false;  // run() has told the module its inputs run
    bool m_played = false;   // a module that ran is made anew on activate()
};

}  // namespace px_lv2
