#include "px_lv2_ports.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "px_choices.h"
#include "px_codes.h"
#include "px_rules.h"

namespace px_lv2 {
namespace {

constexpr const char* kEmptySymbol = "pin";

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::optional<int32_t> parseInteger(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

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
    const auto [low, high] = std::minmax_element(
        port.scale_points.begin(), port.scale_points.end(),
        [](const ScalePoint& a, const ScalePoint& b) { return a.value < b.value; });
    port.minimum = static_cast<float>(low->value);
    port.maximum = static_cast<float>(high->value);
}

}  // namespace

std::optional<float> defaultValue(const PXPinProperties& pin) {
    if (pin.default_text == nullptr) {
        return std::nullopt;
    }
    const std::string text = pin.default_text;
    switch (pin.datatype) {
    case DT_FLOAT: {
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        return !text.empty() && *end == '\0' ? std::optional<float>(value) : std::nullopt;
    }
    case DT_BOOL: {
        if (text == "true" || text == "on") {
            return 1.0f;
        }
        if (text == "false" || text == "off") {
            return 0.0f;
        }
        const auto value = parseInteger(text);
        return value ? std::optional<float>(*value != 0 ? 1.0f : 0.0f) : std::nullopt;
    }
    case DT_INT: {
        const auto value = parseInteger(text);
        return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
    }
    case DT_ENUM: {
        const auto value = pin.type_options != nullptr ? px_find_choice(pin.type_options, text)
                                                       : parseInteger(text);
        return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::string symbolFor(std::string_view name) {
    std::string symbol;
    bool gap = false;
    for (const char c : name) {
        if (!isAlnum(c)) {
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
