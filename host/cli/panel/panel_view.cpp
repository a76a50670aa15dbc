/*
 * Builds the JSON texts the page reads: the layout of modules and pins, the current values and the
 * meter levels. Layout and values walk the patch in the same order and filter pins with shown(),
 * so a value's key, made from module and pin positions, finds its entry in the layout. The rule
 * for which pins may be set is here as well: the layout uses it to give each pin a role, and a
 * page's set is checked against it again.
 */
#include "panel/panel_view.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "panel/module_faces.h"
#include "plugins/pin_info.h"
#include "plugins/pin_rule.h"
#include "px_choices.h"
#include "px_codes.h"

namespace pxcli {
namespace {

using nlohmann::json;

// Datatypes without a case of their own are reported as "int", matching value(), which passes
// their bits on as a plain integer.
std::string typeName(int32_t datatype) {
    switch (datatype) {
    case DT_BOOL:
        return "bool";
    case DT_FLOAT:
        return "float";
    case DT_ENUM:
        return "enum";
    case DT_TEXT:
        return "text";
    default:
        return "int";
    }
}

// Searches the value wires and returns the first that ends at this pin, or null. The pointer is
// into the patch, so it holds only while the patch's wires are unchanged.
const PatchWire* wireInto(const Patch& patch, int32_t module, int32_t pin) {
    for (const PatchWire& wire : patch.values) {
        if (wire.to.module == module && wire.to.pin == pin) {
            return &wire;
        }
    }
    return nullptr;
}

const char* leadName(LeadKind kind) {
    switch (kind) {
    case LeadKind::kText:
        return "text";
    case LeadKind::kLamp:
        return "lamp";
    case LeadKind::kValue:
        return "value";
    case LeadKind::kCurve:
        return "curve";
    default:
        return "";
    }
}

// The lead's pins as positions among the module's pins (the page keys values by them).
json leadJson(const PatchModule& module) {
    // The lead's first and last are pin indexes, both included, but positions are sent. With a
    // lead of 5 to 6 and pins whose indexes are 0, 5 and 6, the result is [1, 2].
    const CardLead lead = cardLead(module.info.name);
    json pins = json::array();
    for (size_t p = 0; p < module.pins.size(); ++p) {
        const int32_t index = module.pins[p].index;
        if (lead.kind != LeadKind::kNone && index >= lead.first && index <= lead.last) {
            pins.push_back(p);
        }
    }
    // Sent as JSON null, both for a module with no lead and for a lead whose pins the module
    // lacks.
    if (pins.empty()) {
        return nullptr;
    }
    return {{"kind", leadName(lead.kind)}, {"pins", pins}};
}

// Pins the page shows: all but the audio streams, and only where they can be read.
bool shown(const PinInfo& pin, const pxhost::GuiInstance* gui) {
    // A GUI-side pin is read from the module's GUI instance, so without one there is nothing to
    // show.
    return !pin.isAudio() && (!pin.onGuiSide() || gui != nullptr);
}

// Turns a pin's 32 raw bits into JSON by its type. Text has no such form, so callers handle text
// pins before coming here.
json value(int32_t datatype, int32_t bits) {
    switch (datatype) {
    case DT_BOOL:
        return bits != 0;
    case DT_FLOAT:
        // The float's shortest text, so 0.7 reads 0.7 and not its double 0.699999988.
        return std::stod(formatPinValue(DT_FLOAT, bits));
    default:
        return bits;
    }
}

// Levels below this read as silence.
constexpr double kFloorDb = -120.0;
// The factor for amplitudes: 1.0 gives 0 dB, and 0.5 gives 20 * log10(0.5), about -6.02 dB.
constexpr double kDbPerBel = 20.0;

// Zero has no logarithm, so it goes straight to the floor, as do negative levels and NaN, which
// fail the comparison. Tiny levels are clamped: 0.0000001 would be -140 dB and becomes -120.
double decibels(float amplitude) {
    return amplitude > 0
               ? std::max(kFloorDb, kDbPerBel * std::log10(static_cast<double>(amplitude)))
               : kFloorDb;
}

// Names and texts may hold bytes that are not valid UTF-8. The replace handler swaps them for the
// replacement character, where the default would throw.
std::string dumped(const json& message) {
    return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

// Gives the reason a page may not set this pin, or nothing if it may. The module number is used as
// an index unchecked, so it must come from the patch or a resolved step.
std::optional<std::string> panelSettingRefusal(const Patch& patch, int32_t module,
                                               int32_t position) {
    const PatchModule& entry = patch.modules[static_cast<size_t>(module)];
    const PinInfo& pin = entry.pinAt(position);
    // On the audio side the direction tells; on the GUI side only the module's face does.
    const bool writes = pin.onGuiSide() && moduleWritesPin(entry.info.name, pin.index);
    return settingRefusal(pin, patch.feed({module, position}), writes, PinSetter::kPanel);
}

// The feed is tested first because a fed pin may be refused too, and would otherwise be reported
// as "shows".
PinRole pinRole(const Patch& patch, int32_t module, int32_t position) {
    if (patch.feed({module, position}) != PinFeed::kNone) {
        return PinRole::kWired;
    }
    return panelSettingRefusal(patch, module, position) ? PinRole::kShows : PinRole::kSet;
}

const char* pinRoleName(PinRole role) {
    switch (role) {
    case PinRole::kWired:
        return "wired";
    case PinRole::kShows:
        return "shows";
    default:
        return "set";
    }
}

// Describes each module with its shown pins. Hidden pins are skipped but the others keep their
// positions, so "pin" may have gaps; "index" is the pin's own number within its module.
std::string panelLayoutJson(const Patch& patch, const PanelGraph& panel) {
    json modules = json::array();
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        const auto number = static_cast<int32_t>(m);
        json pins = json::array();
        for (size_t p = 0; p < module.pins.size(); ++p) {
            const PinInfo& pin = module.pins[p];
            if (!shown(pin, panel.gui(number))) {
                continue;
            }
            const auto position = static_cast<int32_t>(p);
            json entry{{"pin", p},
                       {"index", pin.index},
                       {"name", pin.name},
                       {"type", typeName(pin.datatype)},
                       {"role", pinRoleName(pinRole(patch, number, position))}};
            if (const PatchWire* wire = wireInto(patch, number, position)) {
                // The name of the output that drives this pin; the key is absent when no value
                // wire ends here.
                entry["wire"] = patch.endName(wire->from, false);
            }
            if (const auto range = knownRange(module.info.name, pin.index)) {
                entry["range"] = {range->low, range->high};
                // The count is sent only when it is above 1; otherwise the page gets the range
                // alone.
                if (range->positions > 1) {
                    entry["positions"] = range->positions;
                }
            }
            // An enum pin without a choice list still appears, but with no "choices" key.
            if (pin.datatype == DT_ENUM && pin.choices) {
                json choices = json::array();
                px_for_each_choice(*pin.choices, [&](const PXChoice& choice) {
                    choices.push_back({std::string(choice.label), choice.value});
                });
                entry["choices"] = choices;
            }
            pins.push_back(entry);
        }
        modules.push_back({{"name", module.name},
                           {"module", module.info.name},
                           {"lead", leadJson(module)},
                           {"pins", pins}});
    }
    return dumped({{"type", "layout"}, {"modules", modules}});
}

// Gives each channel's peak and RMS in decibels. The points and the correlation are added only for
// a stereo reading.
std::string panelMetersJson(const MeterReading& reading) {
    json channels = json::array();
    for (const ChannelLevel& level : reading.channels) {
        channels.push_back({{"peak", decibels(level.peak)}, {"rms", decibels(level.rms)}});
    }
    json message{{"type", "meters"}, {"channels", channels}};
    if (reading.stereo) {
        message["points"] = reading.points;
        message["correlation"] = reading.correlation;
    }
    return dumped(message);
}

// Gives the value of each pin that can be read. GUI-side pins are read from the module's GUI
// instance, the others through audio_value, so this function needs no audio graph of its own.
std::string panelValuesJson(const Patch& patch, const PanelGraph& panel,
                            const AudioValue& audio_value) {
    json values = json::object();
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        const auto number = static_cast<int32_t>(m);
        const pxhost::GuiInstance* gui = panel.gui(number);
        for (size_t p = 0; p < module.pins.size(); ++p) {
            const PinInfo& pin = module.pins[p];
            if (!shown(pin, gui)) {
                continue;
            }
            // Module position, then pin position: the first pin of the third module is "2.0".
            const std::string key = std::to_string(m) + "." + std::to_string(p);
            if (pin.onGuiSide()) {
                // shown() has already dropped GUI-side pins without an instance, so gui is not
                // null here.
                values[key] = pin.datatype == DT_TEXT ? json(gui->getText(pin.index))
                                                      : value(pin.datatype, gui->getInt(pin.index));
            } else if (pin.datatype != DT_TEXT) {
                // Text pins on the audio side get no entry, though the layout still lists them.
                values[key] = value(pin.datatype, audio_value(number, static_cast<int32_t>(p)));
            }
        }
    }
    return dumped({{"type", "values"}, {"values", values}});
}

}  // namespace pxcli
