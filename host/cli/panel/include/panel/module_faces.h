// What a module's card on the panel is for, beyond what its pin descriptions say: the
// pins its GUI side writes (shown, never set from the page), what the card leads with,
// and the numbers whose range is known. The descriptions give directions, but a GUI
// pin's direction does not tell who writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pxcli {

enum class LeadKind { kNone, kText, kLamp, kValue, kCurve };

// What the card shows first, large: one pin, or for a curve the X pins then the Y pins.
struct CardLead {
    LeadKind kind = LeadKind::kNone;
    int32_t first = 0;  // description index
    int32_t last = 0;
};

// A number's known range; positions > 1: a selector of that many evenly spaced steps.
struct NumberRange {
    float low = 0;
    float high = 0;
    int32_t positions = 0;
};

// Called on the panel run's thread.
bool moduleWritesPin(std::string_view module, int32_t index);
CardLead cardLead(std::string_view module);
std::optional<NumberRange> knownRange(std::string_view module, int32_t index);

}  // namespace pxcli
