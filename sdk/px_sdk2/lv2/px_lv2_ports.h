// What an LV2 host sees of a module: its audio-side pins as LV2 ports.
//
// Audio pins become audio ports; value pins (float, int, bool, enum) become control ports,
// inputs and outputs alike. Text pins and pins that live only between the GUI side and the
// host are not ports. Ports keep the order of the module's audio-side pins. The Turtle
// writer and the plug-in binary both take the ports from here, so the description a host
// reads and the binary it runs cannot disagree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "px_records.h"

namespace px_lv2 {

enum class PortKind { kAudio, kControl };

struct ScalePoint {
    std::string label;
    int32_t value = 0;
};

struct Port {
    int32_t pin = 0;  // audio-side pin number of the module
    PortKind kind = PortKind::kAudio;
    int32_t direction = DR_IN;
    int32_t datatype = DT_FSAMPLE;
    std::string symbol;  // a valid LV2 symbol, unique within the module
    std::string name;    // the pin's name
    std::optional<float> default_value;
    std::optional<float> minimum;
    std::optional<float> maximum;
    std::vector<ScalePoint> scale_points;  // an enum's choices, in list order
};

// The pin's default text as a control port's value (px_read_default); nothing when it reads
// none.
std::optional<float> defaultValue(const PXPinProperties& pin);

// `name` as an LV2 symbol ([A-Za-z_][A-Za-z0-9_]*): lower case, every run of other
// characters one '_', none at the ends, '_' in front of a leading digit, "pin" for none.
std::string symbolFor(std::string_view name);

// The ports of a module with these descriptions (description order). Symbols that would
// repeat get "_2", "_3"... in port order, so they are stable while the pins are.
std::vector<Port> portsOf(const std::vector<PXPinProperties>& descriptions);

}  // namespace px_lv2
