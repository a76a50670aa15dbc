/*
 * Remembers changes as pending and releases at most one update per interval; the first goes at
 * once.
 */
#include "panel/update_pacer.h"

namespace pxcli {

bool UpdatePacer::due(int64_t now_ms, bool changed) {
    m_pending = m_pending || changed;
    if (!m_pending || (m_last_sent && now_ms - *m_last_sent < m_interval)) {
        return false;
    }
    m_pending = false;
    m_last_sent = now_ms;
    return true;
}

}  // namespace pxcli
