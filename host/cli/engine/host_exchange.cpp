/*
 * Three oldest-first queues under one mutex carry values and notes between the two sides; the one
 * towards the audio side adds an atomic flag, so polling it while idle skips the lock.
 */
#include "engine/host_exchange.h"

namespace pxcli {
namespace {

template <typename T>
bool given(std::mutex& lock, std::deque<T>& items, const T& item) {
    const std::lock_guard<std::mutex> hold(lock);
    // The deque grows as needed, so the result is true every time.
    items.push_back(item);
    return true;
}

template <typename T>
bool taken(std::mutex& lock, std::deque<T>& items, T& item) {
    const std::lock_guard<std::mutex> hold(lock);
    // When empty, `item` keeps its old value.
    if (items.empty()) {
        return false;
    }
    item = items.front();
    items.pop_front();
    return true;
}

}  // namespace

bool HostExchange::toAudio(const PinValue& value) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_for_audio.push_back(value);
    // Set under the lock, so takeForAudio cannot clear the flag over a value just pushed.
    m_audio_waiting = true;
    return true;
}

bool HostExchange::toPanel(const PinValue& value) { return given(m_lock, m_for_panel, value); }

bool HostExchange::note(const AudioNote& note) { return given(m_lock, m_notes, note); }

bool HostExchange::takeForAudio(PinValue& value) {
    if (!m_audio_waiting.load()) {
        return false;
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_for_audio.empty()) {
        // After one push, the first take returns the value, the second clears the flag here, the
        // third returns without locking.
        m_audio_waiting = false;
        return false;
    }
    value = m_for_audio.front();
    m_for_audio.pop_front();
    return true;
}

bool HostExchange::takeForPanel(PinValue& value) { return taken(m_lock, m_for_panel, value); }

bool HostExchange::takeNote(AudioNote& note) { return taken(m_lock, m_notes, note); }

}  // namespace pxcli
