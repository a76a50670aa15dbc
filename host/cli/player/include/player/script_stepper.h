// What every script player does the same way: the steps taken in order, each followed by
// what it made happen on the timeline; the script's time, which only moves forward and
// never wraps (the host clock shows it from where it started, wrapping as modules expect);
// idle in steps of `every`. The players (one module, a patch) say what each step does.
#pragma once

#include <cstdint>
#include <string>

#include "player/run_script.h"
#include "text/cli_error.h"

namespace pxcli {

class ScriptStepper {
public:
    virtual ~ScriptStepper() = default;
    // [ui] Carries the step out, then prints what happened; throws CliError naming its line.
    void execute(const ScriptStep& step);
    // [ui] The script's time, in milliseconds since the start.
    int64_t elapsedMs() const { return m_elapsed_ms; }

protected:
    // [ui] Sets the host clock to `clock_start`.
    explicit ScriptStepper(int32_t clock_start);

    // [ui]
    static CliError lineError(const ScriptStep& step, const std::string& message);
    // [ui] A line of the script's own on the timeline, at the host clock.
    virtual void script(const std::string& text) = 0;
    // [ui] Prints what happened since the last step.
    virtual void flush() = 0;
    // [ui] Lets the audio side play up to the script's time `ms`.
    virtual void playTo(int64_t ms) = 0;
    // [ui] One idle request to each GUI side that asked for them.
    virtual void idleGuis() = 0;
    // [ui]
    virtual void init(const ScriptStep& step) = 0;
    // [ui]
    virtual void hostState(const ScriptStep& step) = 0;
    // [ui]
    virtual void preset(const ScriptStep& step) = 0;
    // [ui]
    virtual void set(const ScriptStep& step) = 0;
    // [ui]
    virtual void show() = 0;

private:
    // [ui]
    void advanceTo(int64_t ms);
    // [ui]
    void idle(const ScriptStep& step);

    int32_t m_clock_start;
    int64_t m_elapsed_ms = 0;
};

}  // namespace pxcli
