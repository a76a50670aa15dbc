// Drives audio sides of one plug-in's modules through the reference host, one decoded
// action at a time, within what a host may do (never a stretch outside the buffers, no
// record used after close, the pin count answered truly), and records every promise the
// plug-in breaks: a sample written outside the current stretch, a registry answer that
// does not fit the registry, a module the host could not close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "byte_reader.h"
#include "plugin_library.h"
#include "session_trace.h"

namespace pxfuzz {

class AudioDriver {
public:
    // With a trace, records what the modules show after each action (session_trace.h).
    AudioDriver(const pxhost::PluginLibrary& plugin, int32_t module_count,
                std::vector<std::string>& broken, SessionTrace* trace = nullptr);
    ~AudioDriver();
    AudioDriver(const AudioDriver&) = delete;
    AudioDriver& operator=(const AudioDriver&) = delete;

    void act(ByteReader& in);
    void closeAll();

private:
    enum AudioAction : uint32_t {
        kOpen,
        kDescribe,
        kSampleRate,
        kBlockSize,
        kSamples,
        kValue,
        kInputState,
        kEvent,
        kRun,
        kStretch,
        kRequest,
        kClose,
        kAudioActionCount,
    };

    struct Slot {
        std::unique_ptr<pxhost::AudioInstance> audio;
        bool open = false;
        size_t findings_seen = 0;
    };

    void make(ByteReader& in);
    void actOn(Slot& slot, AudioAction action, ByteReader& in);
    void writeSamples(pxhost::AudioInstance& audio, ByteReader& in);
    void checkRegistry(ByteReader& in);
    void checkSlot(Slot& slot);
    void traceSlot(const pxhost::AudioInstance& audio);
    void traceAnswer(intptr_t answer);
    // A pin of `audio` that passes `wanted`, or -1 when it has none.
    template <typename Wanted>
    int32_t choosePin(const pxhost::AudioInstance& audio, ByteReader& in, Wanted wanted) const;

    const pxhost::PluginLibrary& m_plugin;
    int32_t m_module_count;
    std::vector<std::string>& m_broken;
    SessionTrace* m_trace;
    std::vector<Slot> m_slots;
};

}  // namespace pxfuzz
