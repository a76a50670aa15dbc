#include "engine/host_exchange.h"

namespace pxcli {

HostExchange::HostExchange(const ExchangeRoom& room)
    : m_for_audio(room.to_audio), m_for_panel(room.to_panel), m_notes(room.notes) {}

HostExchange::Overflows HostExchange::overflows() const {
    return {m_for_audio.overflows(), m_for_panel.overflows(), m_notes.overflows()};
}

}  // namespace pxcli
