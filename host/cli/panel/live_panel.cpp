#include "panel/live_panel.h"

#include <variant>

#include "panel/panel_message.h"
#include "panel/panel_setting.h"
#include "plugins/pin_info.h"
#include "px_codes.h"
#include "text/cli_error.h"

namespace pxcli {

LivePanel::LivePanel(const Patch& patch, PanelGraph& panel, AudioSide audio, uint16_t port,
                     bool open, std::ostream& out)
    : m_patch(patch),
      m_panel(panel),
      m_server(port),
      m_open(open),
      m_out(out),
      m_audio(std::move(audio)) {}

void LivePanel::start() {
    // Panel pins live on the GUI sides, which the host starts when a module is placed,
    // unless a script did.
    if (m_panel.any() && !m_panel.initialised()) {
        m_panel.initialise(false);
    }
    m_server.start(panelLayoutJson(m_patch, m_panel));
    m_running = true;
    m_out << m_server.address() << std::endl;
    if (m_open) {
        m_opener.emplace(m_server.address());
    }
}

void LivePanel::setPin(const ScriptStep& step) {
    const PinInfo& pin = m_patch.modules[static_cast<size_t>(step.module)].pinAt(step.pin_position);
    if (pin.onGuiSide()) {
        m_panel.set(step.module, step.pin_position, step.value, step.bits);
    }
    if (!pin.guiOnly() && pin.datatype != DT_TEXT &&
        !m_audio.set({step.module, step.pin_position, step.bits})) {
        throw CliError(step.pin + ": the audio side has no room for more values now; try again");
    }
}

bool LivePanel::takeMessages() {
    return takePanelMessages(m_server, m_patch, [this](const ScriptStep& step) { setPin(step); });
}

bool LivePanel::poll(int64_t now_ms) {
    if (!m_running) {
        start();
    }
    const bool stop = takeMessages();
    if (m_panel.initialised()) {
        m_panel.takeFromAudio();
        if (now_ms >= m_next_idle_ms) {
            m_panel.idle();
            m_next_idle_ms = now_ms + kDefaultIdleEveryMs;
        }
        // Nothing prints the GUI sides' calls here: their logs are emptied as they are
        // carried, so a long run takes the same memory.
        m_panel.forward();
        m_panel.clearLogs();
    }
    std::string values = panelValuesJson(m_patch, m_panel, m_audio.value);
    // Levels move while the server plays: they are sent at the pacer's rate.
    const bool changed = values != m_shown || m_audio.meter != nullptr;
    if (m_pacer.due(now_ms, changed)) {
        m_server.broadcastValues(values);
        if (m_audio.meter != nullptr) {
            m_server.broadcast(panelMetersJson(m_audio.meter->take()));
        }
    }
    m_shown = std::move(values);
    return stop;
}

void LivePanel::stop() {
    if (!m_running) {
        return;
    }
    m_running = false;
    m_server.broadcast(R"({"type":"ended"})");
    m_server.stop();
}

}  // namespace pxcli
