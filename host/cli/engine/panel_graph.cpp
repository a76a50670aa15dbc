/*
 * Hosts the GUI side of each patch module that has one and carries pin writes between those GUIs
 * and to the audio side. A GUI's own writes land in its log; forward() reads the new entries and
 * carry() delivers each along the patch's value wires, straight to other GUIs and through the
 * HostExchange to audio. m_seen remembers how far each log has been read, so it has to change
 * together with the logs.
 */
#include "engine/panel_graph.h"

#include <bit>

#include "engine/wire_value.h"
#include "px_codes.h"

namespace pxcli {

PanelGraph::PanelGraph(const Patch& patch, HostExchange& exchange)
    : m_patch(patch), m_exchange(exchange), m_seen(patch.modules.size(), 0) {
    for (const PatchModule& module : patch.modules) {
        auto gui = std::make_unique<pxhost::GuiInstance>(*module.plugin, module.info.index);
        // A module without a valid GUI keeps a null slot, so a position in m_guis is also the
        // module's number in the patch and in m_seen.
        m_guis.push_back(gui->valid() ? std::move(gui) : nullptr);
    }
}

bool PanelGraph::any() const {
    for (const auto& gui : m_guis) {
        if (gui) {
            return true;
        }
    }
    return false;
}

void PanelGraph::initialise(bool restore) {
    m_initialised = true;
    for (const auto& gui : m_guis) {
        if (gui) {
            gui->initialise(restore);
        }
    }
    forward();
}

void PanelGraph::setHostState(int32_t state) {
    for (const auto& gui : m_guis) {
        if (gui) {
            gui->setHostState(state);
        }
    }
}

// The module must have a GUI, as the pointer is used untested. `text` counts for DT_TEXT pins,
// `bits` for the others.
void PanelGraph::set(int32_t module, int32_t pin, const std::string& text, int32_t bits) {
    const PinInfo& info = m_patch.modules[static_cast<size_t>(module)].pinAt(pin);
    pxhost::GuiInstance& target = *gui(module);
    if (info.datatype == DT_TEXT) {
        target.setText(info.index, text);
    } else {
        target.setInt(info.index, bits);
    }
    forward();
}

void PanelGraph::idle() {
    for (const auto& gui : m_guis) {
        if (gui && gui->idleOn()) {
            gui->idle();
        }
    }
    forward();
}

void PanelGraph::takeFromAudio() {
    bool any = false;
    PinValue value;
    // The queue is emptied even before initialise(); values that come that early are dropped, not
    // kept for later.
    while (m_exchange.takeForPanel(value)) {
        any = true;
        pxhost::GuiInstance* target = gui(value.module);
        if (target != nullptr && m_initialised) {
            target->setInt(
                m_patch.modules[static_cast<size_t>(value.module)].pinAt(value.pin).index,
                value.bits);
        }
    }
    if (any) {
        forward();
    }
}

// Carries the GUI sides' own writes along the panel wires until nothing new is written.
// Wires that keep answering each other are a finding, not a hang: a round carries no
// more writes than one GUI side may send in a round of its own.
void PanelGraph::forward() {
    int32_t carried = 0;
    bool more = true;
    // Another pass is needed because a write can reach a module already visited: when module 2
    // writes to module 0, module 0's answer is found on the next pass.
    while (more) {
        more = false;
        for (size_t m = 0; m < m_guis.size(); ++m) {
            if (!m_guis[m]) {
                continue;
            }
            const std::vector<pxhost::GuiCall>& log = m_guis[m]->log();
            while (m_seen[m] < log.size()) {
                // A copy, since carry() may append to this same log and move its storage. The
                // entry is counted as seen first, so it is carried once.
                const pxhost::GuiCall call = log[m_seen[m]++];
                if (call.opcode != GUIHOST_SET_PIN_VALUE && call.opcode != GUIHOST_SET_PIN_TEXT) {
                    continue;
                }
                // Tested before carrying, so exactly the limit passes without a finding and the
                // next write triggers it.
                if (carried == pxhost::GuiInstance::kMaxNotificationsPerRound) {
                    m_findings.push_back("panel wires carried " + std::to_string(carried) +
                                         " writes in one round and more were due; the rest "
                                         "were dropped");
                    // Marks every log as read to its end; otherwise the dropped writes would be
                    // carried by the next forward().
                    for (size_t k = 0; k < m_guis.size(); ++k) {
                        m_seen[k] = m_guis[k] ? m_guis[k]->log().size() : 0;
                    }
                    return;
                }
                ++carried;
                carry(static_cast<int32_t>(m), call);
                more = true;
            }
        }
    }
}

void PanelGraph::carry(int32_t module, const pxhost::GuiCall& call) {
    const PatchModule& source = m_patch.modules[static_cast<size_t>(module)];
    for (const PatchWire& wire : m_patch.values) {
        if (wire.from.module != module) {
            continue;
        }
        const PinInfo& from = source.pinAt(wire.from.pin);
        if (from.index != call.index || !from.onGuiSide()) {
            continue;
        }
        const PinInfo& to = m_patch.modules[static_cast<size_t>(wire.to.module)].pinAt(wire.to.pin);
        // A float pin's value is in call.opt and travels as its bits: 2.6 written to an integer
        // pin is converted to 3, not reinterpreted.
        const int32_t written =
            from.datatype == DT_FLOAT ? std::bit_cast<int32_t>(call.opt) : call.value;
        const int32_t bits =
            to.datatype == DT_TEXT ? 0 : convertedValue(from.datatype, to.datatype, written);
        pxhost::GuiInstance* target = gui(wire.to.module);
        if (to.onGuiSide() && target != nullptr) {
            if (to.datatype == DT_TEXT) {
                target->setText(to.index, call.text);
            } else {
                target->setInt(to.index, bits);
            }
        }
        // Not an alternative to the GUI delivery above: a pin on the GUI side that is not GUI-only
        // gets the value on both sides. Text goes to GUIs alone.
        if (!to.guiOnly() && to.datatype != DT_TEXT) {
            m_exchange.toAudio({wire.to.module, wire.to.pin, bits});
        }
    }
}

void PanelGraph::close() {
    for (size_t m = 0; m < m_guis.size(); ++m) {
        if (!m_guis[m]) {
            continue;
        }
        // The GUIs' own findings join m_findings only here; before close(), findings() holds just
        // those of forward().
        for (const std::string& finding : m_guis[m]->findings()) {
            m_findings.push_back(m_patch.modules[m].name + ": " + finding);
        }
        m_guis[m]->close();
    }
}

void PanelGraph::clearLogs() {
    for (size_t m = 0; m < m_guis.size(); ++m) {
        if (m_guis[m]) {
            m_guis[m]->clearLog();
        }
        // Must restart with the log: left at 10 over an emptied log, it would make forward() skip
        // the next ten calls.
        m_seen[m] = 0;
    }
}

std::vector<std::string> PanelGraph::findings() const { return m_findings; }

}  // namespace pxcli
