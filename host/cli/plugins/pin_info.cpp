/*
 * Turns a module's pin descriptions into PinInfo records, finds pins by name or index, and
 * translates values between text and the 32 bits a pin holds. A float travels as its bit pattern
 * in an int32_t, so bits mean nothing without the pin's data type. parsePinValue and
 * formatPinValue are the two directions of that translation. Wrong user input ends in a CliError
 * that says what would have been accepted.
 */
#include "plugins/pin_info.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "audio_instance.h"
#include "pin_values.h"
#include "px_codes.h"
#include "px_rules.h"
#include "text/cli_error.h"
#include "text/suggestion.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

struct FlagName {
    int32_t bit;
    const char* name;
};

// The order here is the order flagNames prints. A bit without an entry shows up in the hexadecimal
// rest.
constexpr std::array<FlagName, 6> kFlagNames{{
    {IO_HOST_FLAG_4, "IO_HOST_FLAG_4"},
    {IO_REPEATABLE, "IO_REPEATABLE"},
    {IO_PRIVATE, "IO_PRIVATE"},
    {IO_UI_COMMUNICATION, "IO_UI_COMMUNICATION"},
    {IO_UI_AND_DSP, "IO_UI_AND_DSP"},
    {IO_PATCH_STORE, "IO_PATCH_STORE"},
}};

// An audio pin counts as a float because it can be held at a constant, which is parsed as one.
bool isFloat(int32_t datatype) { return datatype == DT_FLOAT || datatype == DT_FSAMPLE; }

// Bool words are taken in any letter case, as enum labels are.
std::string lowered(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative char values,
    // which bytes beyond ASCII can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Ends the sentence "it takes ..." in parsePinValue's error. An enum pin without a list reads
// "none" for its choices.
std::string whatPinAccepts(const PinInfo& pin) {
    switch (pin.datatype) {
    case DT_ENUM:
        return "one of its choices (" + pin.choices.value_or("none") +
               "), by label (in any letter case) or value";
    case DT_BOOL:
        return "true, false, on, off (in any letter case) or a whole number";
    case DT_FLOAT:
    case DT_FSAMPLE:
        return "a number";
    case DT_INT:
        return "a whole number";
    default:
        return "no value of its own";
    }
}

// Digits with an optional sign: a whole number, whatever its size.
bool isWholeNumber(const std::string& text) {
    // digits is where the digits start: 1 after a sign, otherwise 0. An empty text or a lone "-"
    // fails because at least one digit must follow.
    const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return text.size() > digits &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool PinInfo::onGuiSide() const { return (flags & IO_UI_COMMUNICATION) != 0; }
bool PinInfo::isAudio() const { return datatype == DT_FSAMPLE; }

std::vector<PinInfo> describePins(const pxhost::PluginLibrary& plugin, int32_t module_index) {
    pxhost::AudioInstance audio(plugin, module_index);
    // The audio instance lives only for this call, so the loop below copies each text into a
    // std::string and keeps no pointer from the descriptions.
    if (!audio.valid()) {
        throw CliError("module " + std::to_string(module_index) + " of " + plugin.path() +
                       " offers no audio side to describe its pins");
    }
    std::vector<PinInfo> pins;
    int32_t audio_pin = 0;
    const std::vector<PXPinProperties> descriptions = audio.describe();
    for (size_t i = 0; i < descriptions.size(); ++i) {
        const PXPinProperties& d = descriptions[i];
        PinInfo pin;
        pin.index = static_cast<int32_t>(i);
        // Two numberings run side by side: index counts each description, audio_pin only those
        // with an audio side. With three pins of which the middle one is GUI-only, the audio pins
        // are 0, -1 and 1.
        pin.audio_pin = px_has_audio_side_pin(d.flags) ? audio_pin++ : kGuiOnly;
        pin.name = d.name != nullptr ? d.name : "";
        pin.direction = d.direction;
        pin.datatype = d.datatype;
        pin.flags = d.flags;
        // A missing text stays nullopt, which differs from a default that is given but empty.
        if (d.default_text != nullptr) {
            pin.default_text = d.default_text;
        }
        if (d.type_options != nullptr) {
            pin.choices = d.type_options;
        }
        // Only whether there is an address is kept, not the address, which belongs to the instance
        // about to go.
        pin.bound = d.variable_ptr != nullptr;
        pins.push_back(std::move(pin));
    }
    return pins;
}

// Names come before indexes: a pin named "2" is found ahead of the pin with index 2. Names must
// match exactly, letter case included. The answer refers into pins, so the vector must outlive it.
const PinInfo& findPin(const std::vector<PinInfo>& pins, const std::string& text) {
    std::vector<const PinInfo*> named;
    for (const PinInfo& pin : pins) {
        if (pin.name == text) {
            named.push_back(&pin);
        }
    }
    if (named.size() == 1) {
        return *named.front();
    }
    // A shared name is refused rather than settled by position. The message gives index, direction
    // and type of each match, such as 0 (in, float), so the user can choose.
    if (named.size() > 1) {
        std::vector<std::string> which;
        for (const PinInfo* pin : named) {
            which.push_back(std::to_string(pin->index) + " (" + directionName(pin->direction) +
                            ", " + dataTypeName(pin->datatype) + ")");
        }
        throw CliError("pin name \"" + text + "\" is shared by pins " + joined(which, ", ") +
                       "; name the pin by its index");
    }
    for (const PinInfo& pin : pins) {
        // The index is compared as text, so "01" or "+1" matches no index, and a text that is no
        // number needs no special case.
        if (std::to_string(pin.index) == text) {
            return pin;
        }
    }
    std::vector<std::string> all;
    std::vector<std::string> names;
    for (const PinInfo& pin : pins) {
        all.push_back(std::to_string(pin.index) + " " + pin.name);
        names.push_back(pin.name);
    }
    throw CliError("no pin \"" + text +
                   "\"; the pins are: " + (all.empty() ? std::string("none") : joined(all, ", ")) +
                   didYouMean(text, names));
}

std::string directionName(int32_t direction) {
    switch (direction) {
    case DR_IN:
        return "in";
    case DR_OUT:
        return "out";
    default:
        return "direction " + std::to_string(direction);
    }
}

std::string dataTypeName(int32_t datatype) {
    switch (datatype) {
    case DT_ENUM:
        return "enum";
    case DT_TEXT:
        return "text";
    case DT_BOOL:
        return "bool";
    case DT_FSAMPLE:
        return "audio";
    case DT_FLOAT:
        return "float";
    case DT_INT:
        return "int";
    default:
        return "type " + std::to_string(datatype);
    }
}

std::string stateName(int32_t state) {
    switch (state) {
    case ST_STOP:
        return "stop";
    case ST_ONE_OFF:
        return "one-off";
    case ST_RUN:
        return "run";
    default:
        return "state " + std::to_string(state);
    }
}

std::string flagNames(int32_t flags) {
    std::vector<std::string> names;
    int32_t rest = flags;
    for (const FlagName& f : kFlagNames) {
        if ((flags & f.bit) != 0) {
            names.push_back(f.name);
            // Named bits are cleared from rest, so what is left after the loop is exactly the bits
            // without a name.
            rest &= ~f.bit;
        }
    }
    if (rest != 0) {
        char hex[16];
        // The longest text, 0xFFFFFFFF, takes 11 characters with its end mark and fits.
        std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(rest));
        names.emplace_back(hex);
    }
    return names.empty() ? "-" : joined(names, " ");
}

int32_t parsePinValue(const PinInfo& pin, const std::string& text) {
    std::optional<int32_t> bits;
    // An enum pin without a list of choices goes to the last branch and is parsed by its data type
    // alone.
    if (pin.datatype == DT_ENUM && pin.choices) {
        // Only the module's own choices: a number outside them is refused too.
        bits = pxhost::parseChoice(*pin.choices, text);
    } else if (pin.datatype == DT_BOOL) {
        // Only bool words are lowered here; an enum text goes to parseChoice as typed.
        bits = pxhost::parseValue(DT_BOOL, lowered(text));
    } else if (isFloat(pin.datatype)) {
        bits = pxhost::parseValue(DT_FLOAT, text);
        // The modules take any float from the host; a user does not mean NaN, an
        // infinity or a number beyond a float's range.
        if (bits && !std::isfinite(std::bit_cast<float>(*bits))) {
            throw CliError("\"" + text + "\" is not a value for " + describePin(pin) +
                           " (float): it takes a finite number within a float's range");
        }
    } else {
        bits = pxhost::parseValue(pin.datatype, text);
    }
    // Tells a number that is too big from a text that is no number: for an int pin, a refused
    // 3000000000 gets the range, while "abc" gets the general message below. An enum is left out
    // because its limit is its list, not the int32_t range.
    if (!bits && isWholeNumber(text) && pin.datatype != DT_ENUM) {
        throw CliError("\"" + text + "\" is out of range for " + describePin(pin) + " (" +
                       dataTypeName(pin.datatype) + "): it takes a whole number from " +
                       std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX));
    }
    if (!bits) {
        throw CliError("\"" + text + "\" is not a value for " + describePin(pin) + " (" +
                       dataTypeName(pin.datatype) + "): it takes " + whatPinAccepts(pin));
    }
    return *bits;
}

// The same bits read differently by type: 1065353216 is the number 1 on a float pin and 1065353216
// on an int pin. An enum shows its value, not its label.
std::string formatPinValue(int32_t datatype, int32_t bits) {
    if (datatype == DT_FLOAT || datatype == DT_FSAMPLE) {
        return shortNumber(std::bit_cast<float>(bits));
    }
    return std::to_string(bits);
}

std::string describePin(const PinInfo& pin) {
    return "pin " + std::to_string(pin.index) + " \"" + pin.name + "\"";
}

}  // namespace pxcli
