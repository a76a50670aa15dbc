/*
 * Turns pin descriptions into LV2 ports in one pass. portsOf() filters and numbers the pins, gets
 * each symbol from symbolFor() and makes it unique, and for control ports adds the default and the
 * range. The resulting ports own copies of their strings, so they do not depend on the
 * descriptions afterwards.
 */
#include "px_lv2_ports.h"

#include <algorithm>
#include <bit>
#include <set>

#include "px_choices.h"
#include "px_codes.h"
#include "px_default_text.h"
#include "px_pin_values.h"
#include "px_rules.h"

namespace px_lv2 {
namespace {

constexpr const char* kEmptySymbol = "pin";

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isValuePin(int32_t datatype) {
    return datatype == DT_FLOAT || datatype == DT_INT || datatype == DT_BOOL || datatype == DT_ENUM;
}

void addRange(Port& port, const PXPinProperties& pin) {
    if (port.datatype == DT_BOOL) {
        port.minimum = 0.0f;
        port.maximum = 1.0f;
        return;
    }
    if (port.datatype != DT_ENUM || pin.type_options == nullptr) {
        return;  // floats and integers declare no range: the module clamps what it must
    }
    px_for_each_choice(pin.type_options, [&](const PXChoice& choice) {
        port.scale_points.push_back({std::string(choice.label), choice.value});
    });
    if (port.scale_points.empty()) {
        return;
    }
    // Choices need not be listed in ascending order: values 4, 0, 2 give a range of 0 to 4. The
    // empty case has returned above because the iterators are dereferenced below.
    const auto [low, high] = std::minmax_element(
        port.scale_points.begin(), port.scale_points.end(),
        [](const ScalePoint& a, const ScalePoint& b) { return a.value < b.value; });
    port.minimum = static_cast<float>(low->value);
    port.maximum = static_cast<float>(high->value);
}

}  // namespace

std::optional<float> defaultValue(const PXPinProperties& pin) {
    const std::optional<int32_t> bits = px_read_default(pin);
    if (!bits) {
        return std::nullopt;
    }
    // A float default arrives as its bit pattern and is reinterpreted; other types hold a plain
    // integer and are converted.
    return pin.datatype == DT_FLOAT ? std::bit_cast<float>(*bits) : static_cast<float>(*bits);
}

std::string symbolFor(std::string_view name) {
    std::string symbol;
    bool gap = false;
    for (const char c : name) {
        if (!isAlnum(c)) {
            // A separator is only remembered here and written when another letter or digit
            // follows, which keeps '_' off both ends. "2nd Osc (Hz)" becomes "2nd_osc_hz", then
            // "_2nd_osc_hz" for its leading digit.
            gap = !symbol.empty();
            continue;
        }
        if (gap) {
            symbol += '_';
            gap = false;
        }
        symbol += lower(c);
    }
    if (symbol.empty()) {
        return kEmptySymbol;
    }
    if (symbol.front() >= '0' && symbol.front() <= '9') {
        symbol.insert(symbol.begin(), '_');
    }
    return symbol;
}

std::vector<Port> portsOf(const std::vector<PXPinProperties>& descriptions) {
    std::vector<Port> ports;
    std::set<std::string> taken;
    int32_t pin = 0;
    for (const PXPinProperties& d : descriptions) {
        if (!px_has_audio_side_pin(d.flags)) {
            continue;
        }
        // Counted before the type test, so a text pin uses up a number although it becomes no
        // port.
        const int32_t number = pin++;
        if (d.datatype != DT_FSAMPLE && !isValuePin(d.datatype)) {
            continue;
        }
        Port port;
        port.pin = number;
        port.kind = d.datatype == DT_FSAMPLE ? PortKind::kAudio : PortKind::kControl;
        port.direction = d.direction == DR_OUT ? DR_OUT : DR_IN;
        port.datatype = d.datatype;
        port.name = d.name != nullptr ? d.name : "";
        const std::string base = symbolFor(port.name);
        port.symbol = base;
        // Tries suffixes until one is free: pins "Gain", "Gain 2" and "Gain" get "gain", "gain_2"
        // and "gain_3".
        for (int suffix = 2; !taken.insert(port.symbol).second; ++suffix) {
            port.symbol = base + "_" + std::to_string(suffix);
        }
        if (port.kind == PortKind::kControl) {
            if (port.direction == DR_IN) {
                port.default_value = defaultValue(d);
            }
            addRange(port, d);
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace px_lv2
