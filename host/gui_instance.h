// One GUI-side object driven by the reference host.
//
// The host holds the GUI pin values, typed by the audio side's descriptions of
// the same module, notifies the object of every change (its own writes too,
// synchronously from inside the write), sends GUI_IDLE while idle is on, and
// logs every callback.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host_call_log.h"
#include "plugin_library.h"
#include "px_records.h"

namespace pxhost {

struct GuiCall {
    int32_t opcode = 0;
    int32_t index = 0;
    int32_t value = 0;
    intptr_t ptr = 0;
    float opt = 0.0f;
    std::string text;   // GUIHOST_SET_PIN_TEXT: the text passed
    int32_t clock = 0;  // host clock (ms) at the call
    intptr_t answer = 0;
};

struct GuiPin {
    std::string name;
    int32_t datatype = 0;
    int32_t direction = 0;
    int32_t bits = 0;  // numeric pins: integer, or float bits for DT_FLOAT
    std::string text;  // DT_TEXT pins; for other pins the last text answered
    std::u16string extra;
};

class GuiInstance;
using GuiCallLog = HostCallLog<GuiInstance, PXGUI_struct_base, GuiCall, &GuiCall::opcode>;

class GuiInstance : public GuiCallLog {
public:
    // Makes the GUI side of `module_index`; the pin store is typed from the
    // descriptions of a temporary audio side of the same module.
    GuiInstance(const PluginLibrary& plugin, int32_t module_index);
    ~GuiInstance();  // closes the object if it is still open
    GuiInstance(const GuiInstance&) = delete;
    GuiInstance& operator=(const GuiInstance&) = delete;

    bool valid() const { return m_record != nullptr; }
    PXGUI_struct_base* record() const { return m_record; }
    intptr_t request(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

    void initialise(bool flag);  // GUI_INITIALISE with index 1 or 0
    intptr_t close();            // GUI_CLOSE

    // ---- Pin store ------------------------------------------------------------------
    int32_t pinCount() const { return static_cast<int32_t>(m_pins.size()); }
    const GuiPin& pin(int32_t n) const { return m_pins.at(static_cast<size_t>(n)); }
    // Outside changes: stored, then GUI_PIN_VALUE_CHANGE.
    void setInt(int32_t n, int32_t value);
    void setFloat(int32_t n, float value);
    void setText(int32_t n, const std::string& text);
    // Stored without notifying the object.
    void presetInt(int32_t n, int32_t value);
    void presetFloat(int32_t n, float value);
    void presetText(int32_t n, const std::string& text);
    void setExtraData(int32_t n, const std::u16string& extra);
    int32_t getInt(int32_t n) const;
    float getFloat(int32_t n) const;
    std::string getText(int32_t n) const;

    // ---- Idle and host state ------------------------------------------------------------
    bool idleOn() const { return m_idle; }
    // Sends GUI_IDLE once if idle is on; answers whether it was sent.
    bool idle();
    // Sends GUI_IDLE up to `times` times, advancing the host clock by `step_ms`
    // before each; stops when idle goes off. Answers how many were sent. Never more
    // than `times`, as a module may keep idle on for ever; each call is a round of its
    // own, so what an idle call sets off is bounded as notifications are.
    int32_t idleFor(int32_t times, int32_t step_ms = 0);
    void setHostState(int32_t state) { m_host_state = state; }

    // ---- Observation ----------------------------------------------------------------------
    // log(), clearLog(), count(opcode) and findings() (notifications nested too deep, too
    // many in one round...) come from GuiCallLog.

    // A plug-in that keeps answering notifications with writes that notify again must be
    // a finding, not a hang: the host sends no notification nested deeper than
    // kMaxNotifyDepth, and none beyond kMaxNotificationsPerRound in one round (one call
    // of the host into the object, or one outside pin change, with everything it sets
    // off). Writes that fan out reach the round bound long before memory or time run
    // out; the busiest module of ours sends a dozen in a round.
    static constexpr int32_t kMaxNotifyDepth = 64;
    static constexpr int32_t kMaxNotificationsPerRound = 1024;

private:
    friend GuiCallLog;
    intptr_t answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt);
    GuiPin* find(int32_t n);
    void notify(int32_t n);
    // A round starts with a host call into the object made from outside any other.
    void startRoundIfOutside();
    // A host state above 2: the panel is live.
    static constexpr int32_t kDefaultHostState = 3;

    const PluginLibrary& m_plugin;
    PXGUI_struct_base* m_record = nullptr;
    std::vector<GuiPin> m_pins;
    bool m_idle = false;
    int32_t m_host_state = kDefaultHostState;
    void* m_capture = nullptr;
    int32_t m_notify_depth = 0;
    int32_t m_request_depth = 0;
    int32_t m_round_notifications = 0;  // sent in this round
    bool m_round_too_deep = false;      // reported in this round
    bool m_round_too_many = false;
    // The user-interface thread: the one that made the GUI side, as every GUI request
    // comes from it; a callback on any other is a finding.
    std::thread::id m_ui_thread = std::this_thread::get_id();
};

}  // namespace pxhost
