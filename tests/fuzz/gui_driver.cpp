/*
 * Plays decoded actions against up to four live GUI instances and judges the calls they make to
 * the host. act picks an instance and an action, actOn carries it out and reports in a GuiChange
 * which pin was set and what idling answered, and check holds the host log against that report.
 * The log is cleared at the end of each check, so the next one sees only newer calls. Bytes are
 * read in a fixed order, and changing it alters what stored inputs do.
 */
#include "gui_driver.h"

#include <cstdint>

#include "host_clock.h"
#include "hostile_values.h"
#include "px_codes.h"

namespace pxfuzz {
namespace {

constexpr size_t kMaxInstances = 4;
constexpr uint32_t kMaxIdleCalls = 64;
// Steps of the host clock between idle calls: none, a tick, around a second, or any.
constexpr int32_t kIdleSteps[] = {0, 1, 25, 999, 1000, 1001};

// Requests a host may send at any time after GUI_INITIALISE, besides notifications, idle
// calls and close; the last ones have no meaning.
constexpr int32_t kOtherRequests[] = {
    GUI_PAINT,
    GUI_LBUTTON_DOWN,
    GUI_LBUTTON_UP,
    GUI_MOUSE_MOVE,
    GUI_MODULE_MSG,
    GUI_WINDOW_OPEN,
    GUI_WINDOW_CLOSE,
    GUI_NEW_CONNECTION,
    GUI_DISCONNECT,
    13,
    100,
    -1,
    INT32_MIN,
};

// Host calls that name a pin in their index.
constexpr int32_t kPinCalls[] = {
    GUIHOST_SET_PIN_TEXT,  GUIHOST_GET_PIN_TEXT,       GUIHOST_GET_PIN_VALUE,
    GUIHOST_SET_PIN_VALUE, GUIHOST_GET_PIN_EXTRA_DATA,
};

// Stands in for the host's window record, which modules pass on without reading.
char host_window[64];

bool namesPin(int32_t opcode) {
    for (const int32_t code : kPinCalls) {
        if (code == opcode) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Names are kept in row order, because make looks a module's name up by its index. The plug-in,
// the list and the trace must outlive the driver, whose destructor closes what is left.
GuiDriver::GuiDriver(const pxhost::PluginLibrary& plugin, std::vector<std::string>& broken,
                     SessionTrace* trace)
    : m_plugin(plugin), m_broken(broken), m_trace(trace) {
    for (const pxhost::ModuleInfo& row : plugin.modules()) {
        m_module_names.push_back(row.name);
    }
}

GuiDriver::~GuiDriver() { closeAll(); }

void GuiDriver::act(ByteReader& in) {
    // The one value beyond the actions stands for making an instance; with none alive, every value
    // does.
    const uint32_t choice = in.below(kGuiActionCount + 1);
    if (choice == kGuiActionCount || m_slots.empty()) {
        make(in);
        return;
    }
    const size_t chosen = in.below(static_cast<uint32_t>(m_slots.size()));
    Slot& slot = m_slots[chosen];
    if (choice == kClose) {
        if (slot.gui->close() != 1) {
            m_broken.push_back("GUI_CLOSE did not answer 1");
        }
        // Calls logged up to and including the close are checked against an empty change, before
        // the erase destroys the instance that holds them.
        check(slot, {});
        m_slots.erase(m_slots.begin() + static_cast<ptrdiff_t>(chosen));
        return;
    }
    check(slot, actOn(*slot.gui, static_cast<GuiAction>(choice), in));
}

void GuiDriver::closeAll() {
    for (Slot& slot : m_slots) {
        if (slot.gui->close() != 1) {
            m_broken.push_back("GUI_CLOSE did not answer 1");
        }
        check(slot, {});
    }
    m_slots.clear();
}

void GuiDriver::make(ByteReader& in) {
    if (m_slots.size() >= kMaxInstances) {
        return;
    }
    const auto rows = static_cast<uint32_t>(m_module_names.size());
    // The index may name no row. valid() filters out what was not made, and the later at() checks
    // the index again instead of reading past the names.
    const int32_t index = in.flag() ? integer(in) : static_cast<int32_t>(in.below(rows));
    auto gui = std::make_unique<pxhost::GuiInstance>(m_plugin, index);
    if (!gui->valid()) {
        return;  // no row, or a module without a GUI side
    }
    gui->initialise(in.flag());
    m_slots.push_back({std::move(gui), m_module_names.at(static_cast<size_t>(index))});
    // Checks the calls made while initialising now, so that they are not judged together with the
    // change of the next action.
    check(m_slots.back(), {});
}

GuiChange GuiDriver::actOn(pxhost::GuiInstance& gui, GuiAction action, ByteReader& in) {
    GuiChange change;
    const auto pins = static_cast<uint32_t>(gui.pinCount());
    switch (action) {
    case kInt:
    case kFloat:
    case kText:
        // Without this, below(0) would answer 0 and name a pin that does not exist. No byte is
        // read in that case.
        if (pins == 0) {
            break;
        }
        change.pin = static_cast<int32_t>(in.below(pins));
        if (action == kInt) {
            gui.setInt(change.pin, integer(in));
        } else if (action == kFloat) {
            gui.setFloat(change.pin, floatValue(in));
        } else {
            gui.setText(change.pin, text(in));
        }
        break;
    case kIdle:
        if (in.flag()) {
            change.idle = gui.idle();
        } else {
            // Gives 1 to 64 calls, as a draw of 0 becomes 1. The result of idleFor is reduced to a
            // yes or no, to fit the same field as a single idle call.
            const auto calls = static_cast<int32_t>(in.below(kMaxIdleCalls) + 1);
            const int32_t step_ms = in.flag() ? in.pick(kIdleSteps) : integer(in);
            change.idle = gui.idleFor(calls, step_ms) > 0;
        }
        break;
    case kClock:
        // Jumps of any size, across the 32-bit wrap-around of the millisecond clock too.
        if (in.flag()) {
            pxhost::HostClock::advance(integer(in));
        } else {
            pxhost::HostClock::set(integer(in));
        }
        break;
    case kHostState:
        gui.setHostState(integer(in));
        break;
    case kRequest: {
        // Read one by one: the order in which arguments are evaluated is unspecified.
        const int32_t opcode = in.pick(kOtherRequests);
        const int32_t index = integer(in);
        const int32_t value = integer(in);
        void* window = in.flag() ? host_window : nullptr;
        const intptr_t answer = gui.request(opcode, index, value, window, floatValue(in));
        if (m_trace != nullptr) {
            m_trace->add(static_cast<uint64_t>(answer));
        }
        break;
    }
    case kClose:
    case kGuiActionCount:
        break;
    }
    // Added even when the action did nothing, so each pass through here leaves an entry before
    // check adds the host calls.
    if (m_trace != nullptr) {
        m_trace->add(uint64_t{change.idle});
    }
    return change;
}

void GuiDriver::check(Slot& slot, const GuiChange& change) {
    pxhost::GuiInstance& gui = *slot.gui;
    const auto& findings = gui.findings();
    // Findings stay in the instance after a check; starting at findings_seen reports each one
    // once, under the module's name.
    for (size_t i = slot.findings_seen; i < findings.size(); ++i) {
        m_broken.push_back(slot.module + ": " + findings[i]);
    }
    slot.findings_seen = findings.size();
    for (const pxhost::GuiCall& call : gui.log()) {
        if (m_trace != nullptr) {
            for (const int64_t field : {int64_t{call.opcode}, int64_t{call.index},
                                        int64_t{call.value}, int64_t{call.clock}}) {
                m_trace->add(static_cast<uint64_t>(field));
            }
            m_trace->add(call.opt);
            m_trace->add(call.text);
            // A text's address differs from build to build.
            m_trace->add(static_cast<uint64_t>(
                call.opcode == GUIHOST_GET_PIN_TEXT ? call.answer != 0 : call.answer));
        }
        // Valid pins run from 0 to pinCount() - 1: with 3 pins, an index of -1 or 3 is reported.
        // Other opcodes are exempt, because their index need not be a pin.
        if (namesPin(call.opcode) && (call.index < 0 || call.index >= gui.pinCount())) {
            m_broken.push_back(slot.module + ": host call " + std::to_string(call.opcode) +
                               " for pin " + std::to_string(call.index) +
                               ", which it does not have");
        }
        if (call.opcode == GUIHOST_SET_PIN_TEXT) {
            // textLimit is given the change as well as the pin, which is why actOn hands its
            // report over. A length equal to the limit passes: with a limit of 10, 11 characters
            // are reported and 10 are not.
            const size_t limit = textLimit(slot.module, change, call.index);
            if (call.text.size() > limit) {
                m_broken.push_back(slot.module + ": wrote " + std::to_string(call.text.size()) +
                                   " characters to pin " + std::to_string(call.index) +
                                   ", more than its limit of " + std::to_string(limit));
            }
        }
    }
    // Only the findings are kept: the log would grow with every call.
    gui.clearLog();
}

}  // namespace pxfuzz
