/*
 * Carries out script steps one by one on a clock that moves only when a step says so. execute
 * picks the method for the step, and both at and idle move time through advanceTo, which keeps
 * m_elapsed_ms and the host clock in step.
 */
#include "player/script_stepper.h"

#include <algorithm>

#include "host_clock.h"
#include "player/script_pins.h"
#include "px_clock_hook.h"
#include "text/cli_error.h"

namespace pxcli {

ScriptStepper::ScriptStepper(int32_t clock_start) : m_clock_start(clock_start) {
    pxhost::HostClock::set(clock_start);
}

CliError ScriptStepper::lineError(const ScriptStep& step, const std::string& message) {
    return scriptLineError(step, message);
}

void ScriptStepper::execute(const ScriptStep& step) {
    switch (step.kind) {
    case ScriptStep::Kind::kInit:
        init(step);
        break;
    case ScriptStep::Kind::kHostState:
        hostState(step);
        break;
    case ScriptStep::Kind::kPreset:
        preset(step);
        break;
    case ScriptStep::Kind::kSet:
        set(step);
        break;
    case ScriptStep::Kind::kAt:
        // The current time itself is allowed, so two at steps may name the same millisecond.
        if (step.number < m_elapsed_ms) {
            throw lineError(step, "at " + std::to_string(step.number) +
                                      " lies before the current time, " +
                                      std::to_string(m_elapsed_ms) + " ms");
        }
        advanceTo(step.number);
        break;
    case ScriptStep::Kind::kIdle:
        idle(step);
        break;
    case ScriptStep::Kind::kShow:
        show();
        break;
    }
    flush();
}

void ScriptStepper::advanceTo(int64_t ms) {
    m_elapsed_ms = ms;
    // The host clock is set before playTo, so whatever reads it during that stretch sees the time
    // the stretch ends at.
    pxhost::HostClock::set(px::clock_add(m_clock_start, static_cast<int32_t>(ms)));
    playTo(ms);
}

void ScriptStepper::idle(const ScriptStep& step) {
    script("idle " + std::to_string(step.number) + " every " + std::to_string(step.every));
    const int64_t end = m_elapsed_ms + step.number;
    while (m_elapsed_ms < end) {
        // The last tick is cut to the end: idle 50 every 20 from 100 ms stops at 120, 140 and 150.
        // step.every must be above 0, as it alone moves the loop on.
        advanceTo(std::min(end, m_elapsed_ms + step.every));
        idleGuis();
        flush();
    }
}

}  // namespace pxcli
