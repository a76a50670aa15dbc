#include "plugins/pin_rule.h"

#include "px_codes.h"

namespace pxcli {

std::optional<std::string> settingRefusal(const PinInfo& pin, PinFeed feed, bool module_writes,
                                          PinSetter setter) {
    // Whatever the wire carries, audio or values, would overwrite the value at once.
    if (feed != PinFeed::kNone) {
        return "is fed by a wire; set it or wire it";
    }
    if (module_writes) {
        return "is written by the module itself, not set from outside";
    }
    // A script and a live run may hold an unwired audio input at a constant; --set plays
    // over a file's streams, and the page offers no control for one.
    if (pin.isAudio() && (setter == PinSetter::kAudioSide || setter == PinSetter::kPanel)) {
        return "is an audio stream, not a value to set";
    }
    const bool gui_side = pin.onGuiSide() || pin.guiOnly();
    if (setter == PinSetter::kAudioSide && pin.guiOnly()) {
        return "belongs to the GUI side only; set it in a pxhost run script";
    }
    if (setter == PinSetter::kLive && gui_side) {
        return "is kept by the GUI side, which a live run does not play";
    }
    // The GUI side writes its pins of either direction; on the audio side only inputs are
    // the host's to give.
    const bool both_sides = setter == PinSetter::kScript || setter == PinSetter::kPanel;
    if ((!both_sides || !gui_side) && pin.direction != DR_IN) {
        return "is an audio-side output; the module sets it";
    }
    if (setter == PinSetter::kLive && pin.datatype == DT_TEXT) {
        return "is a text pin; a live run sets numbers only";
    }
    return std::nullopt;
}

}  // namespace pxcli
