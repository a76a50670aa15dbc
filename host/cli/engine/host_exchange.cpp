/*
 * Passes values and notes between two threads through three lists behind one mutex. Writers
 * append; a reader takes a whole list at once and leaves it empty.
 */
#include "engine/host_exchange.h"

namespace pxcli {
namespace {

// Swapping holds the lock for a constant time, however long the list.
template <typename T>
std::vector<T> taken(std::mutex& lock, std::vector<T>& items) {
    std::vector<T> out;
    const std::lock_guard<std::mutex> hold(lock);
    out.swap(items);
    return out;
}

}  // namespace

void HostExchange::toAudio(const PinValue& value) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_for_audio.push_back(value);
    m_audio_waiting = true;
}

void HostExchange::toPanel(const PinValue& value) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_for_panel.push_back(value);
}

void HostExchange::note(const AudioNote& note) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_notes.push_back(note);
}

std::vector<PinValue> HostExchange::takeForAudio() {
    // Cleared before the swap: a value pushed in between sets the flag again, so at worst the next
    // take finds an empty list and no value is stranded.
    if (!m_audio_waiting.exchange(false)) {
        return {};
    }
    return taken(m_lock, m_for_audio);
}
std::vector<PinValue> HostExchange::takeForPanel() { return taken(m_lock, m_for_panel); }
std::vector<AudioNote> HostExchange::takeNotes() { return taken(m_lock, m_notes); }

}  // namespace pxcli
