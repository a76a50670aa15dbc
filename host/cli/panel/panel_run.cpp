#include "panel/panel_run.h"

#include <chrono>
#include <thread>
#include <variant>

#include "io/interruption.h"
#include "panel/browser_opener.h"
#include "panel/panel_message.h"
#include "panel/panel_setting.h"
#include "panel/panel_view.h"
#include "panel/update_pacer.h"
#include "player/patch_script.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

// The host's idle rate, as a script's idle steps default to.
constexpr auto kTick = std::chrono::milliseconds(kDefaultIdleEveryMs);

}  // namespace

PanelRun::PanelRun(const Patch& patch, uint16_t port, bool open, std::optional<int64_t> limit_ms,
                   std::ostream& out)
    : m_patch(patch), m_server(port), m_open(open), m_limit_ms(limit_ms), m_out(out) {}

void PanelRun::attach(PatchPlay& play) {
    // A patch without a script gets an empty one, since live() needs a script to execute its
    // steps.
    if (!play.script) {
        play.script.emplace();
    }
    play.live = [this](PatchScript& script, PanelGraph& panel, const AudioGraph& graph) {
        live(script, panel, graph);
    };
}

bool PanelRun::takeMessages(PatchScript& script) {
    return takePanelMessages(m_server, m_patch,
                             [&script](const ScriptStep& step) { script.execute(step); });
}

void PanelRun::live(PatchScript& script, PanelGraph& panel, const AudioGraph& graph) {
    // Panel pins live on the GUI sides, which the host starts when a module is placed.
    if (panel.any() && !panel.initialised()) {
        ScriptStep init;
        init.kind = ScriptStep::Kind::kInit;
        script.execute(init);
    }
    m_server.start(panelLayoutJson(m_patch, panel));
    m_out << m_server.address() << std::endl;
    std::optional<BrowserOpener> opener;
    if (m_open) {
        opener.emplace(m_server.address());
    }

    // SIGINT, SIGTERM and SIGHUP end the run as the page's Stop does, with its files and
    // report; the command then ends by the signal.
    const InterruptionScope interruptions(InterruptionAnswer::kReport);
    const auto start = std::chrono::steady_clock::now();
    const int64_t script_ms = script.elapsedMs();
    UpdatePacer pacer;
    std::string shown;
    for (auto next = start;; next += kTick) {
        const auto elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
        if (takeMessages(script) || interruption() != 0 ||
            (m_limit_ms && elapsed_ms >= *m_limit_ms)) {
            break;
        }
        ScriptStep at;
        at.kind = ScriptStep::Kind::kAt;
        at.number = static_cast<int32_t>(script_ms + elapsed_ms);
        script.execute(at);
        if (panel.initialised()) {
            panel.idle();
        }
        script.flush();
        std::string values = panelValuesJson(m_patch, panel, [&graph](int32_t module, int32_t pin) {
            return graph.memberValue(module, pin);
        });
        // Levels move while anything plays: they are sent at the pacer's rate.
        const bool changed = values != shown || m_meter != nullptr;
        if (pacer.due(elapsed_ms, changed)) {
            m_server.broadcastValues(values);
            if (m_meter != nullptr) {
                m_server.broadcast(panelMetersJson(m_meter->take()));
            }
        }
        shown = std::move(values);
        std::this_thread::sleep_until(next + kTick);
    }
    m_server.broadcast(R"({"type":"ended"})");
    m_server.stop();
}

}  // namespace pxcli
