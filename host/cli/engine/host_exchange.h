// What the patch's audio engine and its user-interface side hand each other: values
// crossing a wire between the two sides and what the timeline shows of the audio side.
// The host's own data between its two threads, so every access takes the lock; with
// one thread the lock is simply never contended.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio_instance.h"

namespace pxcli {

// A pin value for the other side: module and pin position in Patch::modules.
struct PinValue {
    int32_t module = 0;
    int32_t pin = 0;
    int32_t bits = 0;
};

// An audio-side callback the timeline shows.
struct AudioNote {
    int32_t module = 0;
    pxhost::HostCall call;
};

class HostExchange {
public:
    void toAudio(const PinValue& value);
    void toPanel(const PinValue& value);
    void note(const AudioNote& note);

    std::vector<PinValue> takeForAudio();
    std::vector<PinValue> takeForPanel();
    std::vector<AudioNote> takeNotes();

private:
    std::mutex m_lock;
    // Whether values wait for the audio side: a live callback with none takes no lock.
    std::atomic<bool> m_audio_waiting{false};
    std::vector<PinValue> m_for_audio;
    std::vector<PinValue> m_for_panel;
    std::vector<AudioNote> m_notes;
};

}  // namespace pxcli
