#include "liveplay/live_script.h"

#include "cli_error.h"
#include "engine/patch_script.h"
#include "engine/run_script.h"

namespace pxcli {

LiveScript::LiveScript(const std::string& path, const Patch& patch, std::optional<int32_t> module) {
    int64_t now = 0;
    for (const ScriptStep& step : readScriptFile(path)) {
        const std::string where = "script line " + std::to_string(step.line) + ": ";
        if (step.kind == ScriptStep::Kind::kAt) {
            now = step.number;
            continue;
        }
        if (step.kind != ScriptStep::Kind::kSet) {
            throw CliError(where + "a live run takes only at and set (no GUI side plays)");
        }
        try {
            m_timed.push_back({now, module
                                        ? resolveLiveSetting(patch, *module, step.pin, step.value)
                                        : resolveLiveSetting(patch, step.pin, step.value)});
        } catch (const CliError& error) {
            throw CliError(where + error.what());
        }
    }
}

void LiveScript::poll(HostExchange& exchange) {
    const auto now = std::chrono::steady_clock::now();
    if (!m_start) {
        m_start = now;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - *m_start).count();
    // A full ring keeps the rest for the next poll.
    while (m_next < m_timed.size() && m_timed[m_next].ms <= elapsed &&
           exchange.toAudio(m_timed[m_next].value)) {
        ++m_next;
    }
}

}  // namespace pxcli
