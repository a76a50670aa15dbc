// The script format of pxhost run: one command a line, timed on the host clock.
//
//   # a comment; blank lines are ignored
//   init [restore]          GUI_INITIALISE; "restore" sends the flag of a panel whose
//                           values were restored (true), plain init sends false
//   host-state N            the answer to GUIHOST_GET_HOST_STATE from now on
//   preset PIN VALUE        stores a GUI pin's value without notifying the module
//   set PIN VALUE           changes a pin from outside, as a panel control or a cable does
//   at MS [COMMAND]         lets time pass until MS milliseconds after the start, then
//                           runs the command (if any)
//   idle FOR_MS [every MS]  lets FOR_MS milliseconds pass, one idle request every MS
//                           (default 10) while the module has idle switched on
//   show                    prints every pin's current value
//
// PIN is a pin index or name; words with spaces are written in double quotes, in which
// \" and \\ stand for a quote and a backslash ("" is the empty text).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace pxcli {

struct ScriptStep {
    enum class Kind { kInit, kHostState, kPreset, kSet, kAt, kIdle, kShow };

    Kind kind = Kind::kShow;
    int line = 0;
    bool restore = false;  // kInit
    int32_t number = 0;    // kHostState: the state; kAt: the time; kIdle: the duration
    int32_t every = 0;     // kIdle: the interval
    std::string pin;       // kPreset, kSet
    std::string value;     // kPreset, kSet
    // kPreset, kSet, resolved before the run: the pin's module (0 for run's one module),
    // its position among the module's pins, and the value as the pin holds it (0 for a
    // text), so that carrying the step out only applies it.
    int32_t module = 0;
    int32_t pin_position = 0;
    int32_t bits = 0;
};

inline constexpr int32_t kDefaultIdleEveryMs = 10;
// Script time is in milliseconds of the host clock.
inline constexpr double kMillisPerSecond = 1000.0;

// [ui] Throws CliError naming the line of the first error.
std::vector<ScriptStep> parseScript(std::istream& in);
// [ui] The script in the file at `path`; throws CliError.
std::vector<ScriptStep> readScriptFile(const std::string& path);

}  // namespace pxcli
