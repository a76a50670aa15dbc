// --set PIN=VALUE options: which pin, and the value parsed for its type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/pin_info.h"

namespace pxcli {

struct PinSetting {
    PinInfo pin;
    std::string text;  // the value as given; what a text pin receives
    int32_t bits = 0;  // the value parsed for a non-text pin
};

// Parses "PIN=VALUE"; throws CliError naming the option when the pin or value is wrong.
PinSetting parseSetting(const std::vector<PinInfo>& pins, const std::string& option);
// As parseSetting for each option, also requiring pins the audio side holds as values
// (not GUI-only, not audio streams), as render and plot set them.
std::vector<PinSetting> parseAudioValueSettings(const std::vector<PinInfo>& pins,
                                                const std::vector<std::string>& options);

}  // namespace pxcli
