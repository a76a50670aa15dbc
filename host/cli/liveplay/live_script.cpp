/*
 * Plays a checked list of steps against the wall clock. A cursor marks the next step, and each
 * poll runs steps until one is not yet due, so a late poll catches up on several at once. start()
 * must come first, since until then there is no player and poll() does nothing.
 */
#include "liveplay/live_script.h"

#include <algorithm>

#include "player/run_script.h"

namespace pxcli {

LiveScript::LiveScript(const std::string& path, const Patch& patch, bool name_modules)
    : m_patch(patch), m_name_modules(name_modules), m_steps(readScriptFile(path)) {
    resolvePatchScript(m_steps, patch, name_modules);
}

void LiveScript::start(std::ostream& out, float sample_rate, int32_t period, PanelGraph& panel,
                       AudioValue audio_value, HostExchange& exchange) {
    m_play.setup.sample_rate = sample_rate;
    m_play.setup.block_size = period;
    m_play.name_modules = m_name_modules;
    m_player = std::make_unique<PatchScript>(out, m_patch, m_play, panel, std::move(audio_value),
                                             m_driver, exchange);
}

void LiveScript::poll(int64_t now_ms) {
    while (m_player && m_next < m_steps.size()) {
        const ScriptStep& step = m_steps[m_next];
        const int64_t at = m_player->elapsedMs();
        if (step.kind == ScriptStep::Kind::kAt) {
            if (step.number > now_ms) {
                return;
            }
            // Shown at the time it happened, which the wall clock decides.
            ScriptStep now = step;
            // The later of the two clocks is used, so a timeline already ahead of now_ms is never
            // sent backwards.
            now.number = static_cast<int32_t>(std::max(now_ms, at));
            m_player->execute(now);
        } else if (step.kind == ScriptStep::Kind::kIdle) {
            // Set on the first visit only, as a long idle step is spread over many polls with the
            // cursor left on it.
            if (!m_idle_left) {
                m_idle_left = step.number;
            }
            // The idle calls that fall due by now, in one stretch of whole intervals.
            const int64_t due =
                std::min<int64_t>(*m_idle_left, (now_ms - at) / step.every * step.every);
            // An idle step of length 0 passes this test and completes at once. With 100 ms left,
            // every 20 and 50 ms gone by, due is 50 / 20 * 20 = 40, and 60 ms stay for later
            // polls.
            if (due <= 0 && *m_idle_left > 0) {
                return;
            }
            ScriptStep stretch = step;
            stretch.number = static_cast<int32_t>(due);
            m_player->execute(stretch);
            *m_idle_left -= static_cast<int32_t>(due);
            if (*m_idle_left > 0) {
                return;
            }
            m_idle_left.reset();
        } else {
            m_player->execute(step);
        }
        ++m_next;
    }
}

}  // namespace pxcli
