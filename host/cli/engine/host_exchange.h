// What the patch's audio engine and its user-interface side hand each other: values
// crossing a wire between the two sides and what the timeline shows of the audio side.
// The host's own data between its two threads, so every access takes the lock; with
// one thread the lock is simply never contended.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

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
    // Each gives one item to the other side; false when it has no room for it.
    bool toAudio(const PinValue& value);
    bool toPanel(const PinValue& value);
    bool note(const AudioNote& note);

    // Each takes the oldest item waiting; false when none waits.
    bool takeForAudio(PinValue& value);
    bool takeForPanel(PinValue& value);
    bool takeNote(AudioNote& note);

private:
    std::mutex m_lock;
    // Whether values wait for the audio side: a live callback with none takes no lock.
    std::atomic<bool> m_audio_waiting{false};
    std::deque<PinValue> m_for_audio;
    std::deque<PinValue> m_for_panel;
    std::deque<AudioNote> m_notes;
};

}  // namespace pxcli
