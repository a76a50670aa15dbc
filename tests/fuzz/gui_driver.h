// Drives GUI sides of one plug-in's modules through the reference host, one decoded action
// at a time, within what a host may do (GUI_INITIALISE first, idle requests only while
// idle is on, notifications only for the pins it holds, no record used after close), and
// records every promise the plug-in breaks: a pin addressed that the host does not hold,
// notifications that never end, a text longer than the module's working limits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "gui_instance.h"
#include "plugin_library.h"
#include "session_trace.h"
#include "text_limits.h"

namespace pxfuzz {

class GuiDriver {
public:
    // With a trace, records what the modules show after each action (session_trace.h).
    GuiDriver(const pxhost::PluginLibrary& plugin, std::vector<std::string>& broken,
              SessionTrace* trace = nullptr);
    ~GuiDriver();
    GuiDriver(const GuiDriver&) = delete;
    GuiDriver& operator=(const GuiDriver&) = delete;

    void act(ByteReader& in);
    void closeAll();

private:
    enum GuiAction : uint32_t {
        kInt,
        kFloat,
        kText,
        kIdle,
        kClock,
        kHostState,
        kRequest,
        kClose,
        kGuiActionCount,
    };

    struct Slot {
        std::unique_ptr<pxhost::GuiInstance> gui;
        std::string module;
        size_t findings_seen = 0;
    };

    void make(ByteReader& in);
    GuiChange actOn(pxhost::GuiInstance& gui, GuiAction action, ByteReader& in);
    void check(Slot& slot, const GuiChange& change);

    const pxhost::PluginLibrary& m_plugin;
    std::vector<std::string> m_module_names;
    std::vector<std::string>& m_broken;
    SessionTrace* m_trace;
    std::vector<Slot> m_slots;
};

}  // namespace pxfuzz
