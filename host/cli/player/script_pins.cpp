/*
 * Ties a script step to the pin it names: the value is parsed for the pin's type, the pin's place
 * is stored in the step, and pins the step may not touch are refused. Each refusal is a CliError
 * that begins with the script's line number.
 */
#include "player/script_pins.h"

#include "px_codes.h"
#include "text/text_format.h"

namespace pxcli {

CliError scriptLineError(const ScriptStep& step, const std::string& message) {
    return CliError("script line " + std::to_string(step.line) + ": " + message);
}

void resolveScriptPin(ScriptStep& step, int32_t module, const PinInfo& pin, int32_t position,
                      PinFeed feed, const std::string& name) {
    try {
        // A text pin has no 32-bit form; its text stays in step.value.
        step.bits = pin.datatype == DT_TEXT ? 0 : parsePinValue(pin, step.value);
    } catch (const CliError& error) {
        throw scriptLineError(step, error.what());
    }
    step.module = module;
    step.pin_position = position;
    if (step.kind == ScriptStep::Kind::kPreset && !pin.onGuiSide()) {
        throw scriptLineError(step, name +
                                        " is not kept by the GUI side; audio-side pins take their "
                                        "values with set");
    }
    // Only a set step must pass settingRefusal. A preset that gets here has already been shown to
    // name a GUI-side pin.
    if (step.kind != ScriptStep::Kind::kSet) {
        return;
    }
    if (const auto refusal = settingRefusal(pin, feed, false, PinSetter::kScript)) {
        throw scriptLineError(step, name + " " + *refusal);
    }
}

std::string scriptValueText(const PinInfo& pin, const std::string& value) {
    return pin.datatype == DT_TEXT ? "\"" + escaped(value) + "\"" : value;
}

}  // namespace pxcli
