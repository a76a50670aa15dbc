/*
 * Turns --set options into pins with parsed values. parseSetting splits the option, finds the pin
 * and parses the value; parseAudioValueSettings adds the rule for what the audio side may be given
 * and stops at the first option that fails.
 */
#include "plugins/pin_settings.h"

#include "plugins/pin_rule.h"
#include "px_codes.h"
#include "text/cli_error.h"

namespace pxcli {

PinSetting parseSetting(const std::vector<PinInfo>& pins, const std::string& option) {
    // The first "=" splits, so NAME=a=b gives the value "a=b". A pin with "=" in its name can be
    // reached by its index.
    const size_t equals = option.find('=');
    if (equals == std::string::npos) {
        throw UsageError("--set wants PIN=VALUE, not \"" + option + "\"");
    }
    PinSetting setting;
    setting.pin = findPin(pins, option.substr(0, equals));
    setting.text = option.substr(equals + 1);
    // For a text pin, bits stays 0 and text is the value.
    if (setting.pin.datatype != DT_TEXT) {
        setting.bits = parsePinValue(setting.pin, setting.text);
    }
    return setting;
}

std::vector<PinSetting> parseAudioValueSettings(const std::vector<PinInfo>& pins,
                                                const std::vector<std::string>& options) {
    std::vector<PinSetting> settings;
    for (const std::string& option : options) {
        PinSetting setting = parseSetting(pins, option);
        // Wires are checked where the patch has them (a patch file's set).
        if (const auto refusal =
                settingRefusal(setting.pin, PinFeed::kNone, false, PinSetter::kAudioSide)) {
            throw CliError(describePin(setting.pin) + " " + *refusal);
        }
        // Settings keep the order of the options, and a pin named twice appears twice.
        settings.push_back(std::move(setting));
    }
    return settings;
}

}  // namespace pxcli
