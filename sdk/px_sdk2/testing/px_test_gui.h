// The GUI side of one module, made in a test as the host makes it (makeModule, kind 2).
// The harness keeps the GUI pins' values, as the host does: one pin per description of the
// module (GUI-side or not, numbered in description order), then the pins the object adds
// with AddGuiPlug. Every change of a pin, the object's own writes included, is notified to
// the object at once (GUI_PIN_VALUE_CHANGE); idle requests run on the test's clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "px_records.h"
#include "px_test_plugin.h"
#include "px_test_values.h"

namespace px::testing {

// [test thread] The user-interface thread of the object: every call, and every call it
// makes back, on the test's thread.
class GuiModule {
public:
    // Reads the pin descriptions from an audio side of the same module (made and closed
    // at once), then makes the GUI side; throws Error when makeModule answers null.
    GuiModule(const Plugin& plugin, const std::string& module_name);
    GuiModule(const Plugin& plugin, int32_t module_index);
    ~GuiModule();  // GUI_CLOSE
    GuiModule(const GuiModule&) = delete;
    GuiModule& operator=(const GuiModule&) = delete;

    // GUI_INITIALISE, with index 1 when `flag` is set.
    void initialise(bool flag = false);
    // A request through the object's dispatch entry.
    intptr_t request(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

    // ---- Pins -------------------------------------------------------------------------
    int32_t pinCount() const { return static_cast<int32_t>(m_pins.size()); }
    const PinInfo& pinInfo(int32_t n) const { return at(n).info; }
    // The number of the pin of this name and direction; throws Error when there is none.
    int32_t pin(const std::string& name, int32_t direction) const;
    // Changes from outside (a wire, the panel): stored, then notified.
    void setInt(int32_t n, int32_t value);
    void setFloat(int32_t n, float value);
    void setBool(int32_t n, bool value) { setInt(n, value ? 1 : 0); }
    // A text pin's text; for other pins, a value text read as a default text is.
    void setText(int32_t n, const std::string& text);
    // The values as the host holds them: the four bytes (an int, a float's bits, a bool 0
    // or 1), or the text (a number pin's value as text).
    int32_t getInt(int32_t n) const { return at(n).bits; }
    float getFloat(int32_t n) const;
    bool getBool(int32_t n) const { return getInt(n) != 0; }
    std::string getText(int32_t n) const;

    // ---- Idle and the clock -------------------------------------------------------------
    bool idleOn() const { return m_idle; }
    // While idle is on, at most `times` times: advances the test clock by `step_ms`, then
    // sends GUI_IDLE. Answers how many were sent.
    int32_t idle(int32_t times = 1, int32_t step_ms = 0);
    // GUIHOST_GET_HOST_STATE's answer (above 2: the panel is live, the default).
    void setHostState(int32_t state) { m_host_state = state; }

    // What the harness noticed the object do wrong: unknown codes, pins out of range,
    // writes that notify without end. A correct object leaves it empty.
    const std::vector<std::string>& findings() const { return m_findings; }

private:
    struct Pin {
        PinInfo info;
        int32_t bits = 0;
        std::string text;  // DT_TEXT; for other pins the last text answered
    };

    static intptr_t callback(PXGUI_struct_base* record, int32_t opcode, int32_t index,
                             int32_t value, void* ptr, float opt);
    intptr_t answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt);
    const Pin& at(int32_t n) const;
    Pin& at(int32_t n);
    void store(int32_t n, const std::string& text);
    void notify(int32_t n);

    PXGUI_struct_base* m_record = nullptr;
    std::vector<Pin> m_pins;
    bool m_idle = false;
    // Above 2: the panel is live.
    static constexpr int32_t kLiveHostState = 3;
    int32_t m_host_state = kLiveHostState;
    int32_t m_notify_depth = 0;
    std::vector<std::string> m_findings;
};

}  // namespace px::testing
