// The GUI sides of a patch's modules, on the host's user-interface thread: the host
// keeps their panel pins, and a panel wire copies each write of its source pin to the
// pin it reaches, notifying that module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/host_exchange.h"
#include "gui_instance.h"
#include "patch/patch_wiring.h"

namespace pxcli {

class PanelGraph {
public:
    // [ui] Makes the GUI side of every module that has one.
    PanelGraph(const Patch& patch, HostExchange& exchange);

    // [ui]
    bool any() const;
    // [ui] The module's GUI side, or null when it has none.
    pxhost::GuiInstance* gui(int32_t module) const {
        return m_guis.at(static_cast<size_t>(module)).get();
    }
    // [ui]
    bool initialised() const { return m_initialised; }

    // [ui] GUI_INITIALISE to every GUI side, in wire order.
    void initialise(bool restore);
    // [ui]
    void setHostState(int32_t state);
    // [ui] A pin write from outside (a script, a control), then what the wires carry on.
    void set(int32_t module, int32_t pin, const std::string& text, int32_t bits);
    // [ui] One idle request to each GUI side that has idle on.
    void idle();
    // [ui] Values the audio side sent, written into their panel pins.
    void takeFromAudio();
    // [ui]
    void close();
    // [ui] Carries the GUI sides' writes not carried yet along the panel wires.
    void forward();
    // [ui] Empties the GUI sides' logs once what they hold was carried and printed, so a
    // long run takes the same memory.
    void clearLogs();

    // [ui] Problems the host noticed: runaway rounds between panel wires, and those of
    // each GUI side under its module's name.
    std::vector<std::string> findings() const;

private:
    void carry(int32_t module, const pxhost::GuiCall& call);

    const Patch& m_patch;
    HostExchange& m_exchange;
    std::vector<std::unique_ptr<pxhost::GuiInstance>> m_guis;
    std::vector<size_t> m_seen;  // log entries already carried, per module
    std::vector<std::string> m_findings;
    bool m_initialised = false;
};

}  // namespace pxcli
