// A module's pins as its descriptions give them, and pin values as texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugin_library.h"

namespace pxcli {

inline constexpr int32_t kGuiOnly = -1;

struct PinInfo {
    int32_t index = 0;             // description index, as the module and its GUI side number it
    int32_t audio_pin = kGuiOnly;  // audio-side pin number, or kGuiOnly
    std::string name;
    int32_t direction = 0;
    int32_t datatype = 0;
    int32_t flags = 0;
    std::optional<std::string> default_text;
    std::optional<std::string> choices;  // DT_ENUM list "label=value,..."
    bool bound = false;                  // the description gives a member address

    bool guiOnly() const { return audio_pin == kGuiOnly; }
    // Pins kept by the GUI side: those that carry IO_UI_COMMUNICATION.
    bool onGuiSide() const;
    bool isAudio() const;
};

// The descriptions of a module, asked of a fresh audio side; throws CliError when the
// module offers no audio side.
std::vector<PinInfo> describePins(const pxhost::PluginLibrary& plugin, int32_t module_index);
// The pin named by its index or by its name; throws CliError when none or several match.
const PinInfo& findPin(const std::vector<PinInfo>& pins, const std::string& text);

std::string directionName(int32_t direction);
std::string dataTypeName(int32_t datatype);
// A stream state: "stop", "one-off", "run".
std::string stateName(int32_t state);
// "IO_UI_COMMUNICATION IO_HOST_FLAG_4"; unknown bits as hexadecimal; "-" for none.
std::string flagNames(int32_t flags);

// The 32 bits a non-text pin holds for the text (an enum pin takes a label or a value);
// throws CliError naming the pin and what it accepts.
int32_t parsePinValue(const PinInfo& pin, const std::string& text);
// A pin's value for people: shortest float text, integers, bools as 0 and 1.
std::string formatPinValue(int32_t datatype, int32_t bits);
std::string describePin(const PinInfo& pin);  // pin 3 "MODE"

}  // namespace pxcli
