// Which pin may be set from outside its module: one rule for render's and plot's --set, a
// patch file's set, a script's set step, a live run's --set and set lines, and the panel.
#pragma once

#include <optional>
#include <string>

#include "plugins/pin_info.h"

namespace pxcli {

// What feeds a pin in its patch.
enum class PinFeed { kNone, kAudioWire, kValueWire };

// Who sets the pin, by the sides of the module it reaches.
enum class PinSetter {
    kAudioSide,  // render's and plot's --set, a patch file's set: the audio side, before the run
    kScript,     // a script's set step: both sides
    kLive,       // a live run's --set and set lines: the audio sides alone, numbers only
    kPanel,      // the panel's controls: both sides, values only
};

// [ui] Why `setter` may not set `pin`: the words that follow the pin's name ("is an audio
// stream, ..."), or nothing when it may. `module_writes`: a GUI-side pin the module writes
// itself, as far as the caller knows.
std::optional<std::string> settingRefusal(const PinInfo& pin, PinFeed feed, bool module_writes,
                                          PinSetter setter);

}  // namespace pxcli
