/*
 * Parses PIN=VALUE options against a module's pins, and for audio-side settings also refuses pins
 * that can't take a value there. The first bad option throws, so a caller gets all the settings or
 * none.
 */
#include "plugins/pin_settings.h"

#include "cli_error.h"
#include "px_codes.h"

namespace pxcli {

PinSetting parseSetting(const std::vector<PinInfo>& pins, const std::string& option) {
    // Only the first equals sign splits, so "NAME=a=b" gives the value "a=b"; a pin whose name
    // contains one has to be given by index.
    const size_t equals = option.find('=');
    if (equals == std::string::npos) {
        throw UsageError("--set wants PIN=VALUE, not \"" + option + "\"");
    }
    PinSetting setting;
    setting.pin = findPin(pins, option.substr(0, equals));
    setting.text = option.substr(equals + 1);
    // A text pin keeps only its text, as it has no 32-bit form.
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
        const PinInfo& pin = setting.pin;
        if (pin.guiOnly()) {
            throw CliError(describePin(pin) +
                           " belongs to the GUI side only; set it in a pxhost run script");
        }
        if (pin.isAudio()) {
            throw CliError(describePin(pin) + " is an audio stream, not a value to set");
        }
        if (pin.direction != DR_IN) {
            throw CliError(describePin(pin) + " is an output; only inputs can be set");
        }
        settings.push_back(std::move(setting));
    }
    return settings;
}

}  // namespace pxcli
