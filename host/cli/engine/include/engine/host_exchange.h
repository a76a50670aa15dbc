// What the patch's audio engine and its user-interface side hand each other: values
// crossing a wire between the two sides, and what the timeline shows of the audio side.
// One ring each way per kind, of fixed room taken before the first block: neither side
// waits for, locks or allocates anything; what does not fit is refused and counted, for
// the run's report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio_instance.h"
#include "engine/spsc_ring.h"
#include "thread_roles.h"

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

// How many of each the rings hold between two takes. A script's run takes them after each
// step, so what a stretch played at once sends the GUI sides and notes must fit.
struct ExchangeRoom {
    size_t to_audio = 1024;
    size_t to_panel = 65536;
    size_t notes = 65536;
};

// A live run takes its rings' contents every few milliseconds and notes nothing.
inline constexpr ExchangeRoom kLiveExchangeRoom{256, 4096, 1};

class HostExchange {
public:
    struct Overflows {
        uint64_t to_audio = 0;
        uint64_t to_panel = 0;
        uint64_t notes = 0;
        uint64_t total() const { return to_audio + to_panel + notes; }
    };

    // [ui] The calling thread is the user-interface thread of every engine part that
    // shares the exchange.
    explicit HostExchange(const ExchangeRoom& room = {});

    // [ui] False when full (counted).
    bool toAudio(const PinValue& value) {
        m_roles.check(pxhost::ThreadRole::kUi, "HostExchange::toAudio");
        return m_for_audio.push(value);
    }
    // [audio] False when full (counted).
    bool toPanel(const PinValue& value) {
        m_roles.check(pxhost::ThreadRole::kAudio, "HostExchange::toPanel");
        return m_for_panel.push(value);
    }
    // [audio] False when full (counted).
    bool note(const AudioNote& note) {
        m_roles.check(pxhost::ThreadRole::kAudio, "HostExchange::note");
        return m_notes.push(note);
    }

    // [audio] The oldest value sent to the audio side; false when none waits.
    bool takeForAudio(PinValue& value) {
        m_roles.check(pxhost::ThreadRole::kAudio, "HostExchange::takeForAudio");
        return m_for_audio.pop(value);
    }
    // [ui] The oldest value sent to the GUI sides; false when none waits.
    bool takeForPanel(PinValue& value) {
        m_roles.check(pxhost::ThreadRole::kUi, "HostExchange::takeForPanel");
        return m_for_panel.pop(value);
    }
    // [ui] The oldest note; false when none waits.
    bool takeNote(AudioNote& note) {
        m_roles.check(pxhost::ThreadRole::kUi, "HostExchange::takeNote");
        return m_notes.pop(note);
    }

    // [any] What was refused so far, by ring.
    Overflows overflows() const;
    // [any] The two threads of the engine parts that share the exchange.
    pxhost::ThreadRoles& roles() { return m_roles; }

private:
    pxhost::ThreadRoles m_roles;
    SpscRing<PinValue> m_for_audio;
    SpscRing<PinValue> m_for_panel;
    SpscRing<AudioNote> m_notes;
};

}  // namespace pxcli
