/*
 * Answers questions about a module's pins from three constant tables, each scanned in order for
 * the module's name and, for pins, the index. The tables are independent: a module may stand in
 * one and be absent from another, as zk_DSPFloatScaler has a lead but no written pins or range. A
 * module or pin that is not listed gets a neutral answer: not written, no lead, no range.
 */
#include "panel/module_faces.h"

#include <array>

namespace pxcli {
namespace {

// Both ends are inclusive, and a module with separate runs takes one entry for each: zk_GStop
// lists 1 and 3, which leaves pin 2 out.
struct PinSpan {
    std::string_view module;
    int32_t first;
    int32_t last;
};

struct ModuleLead {
    std::string_view module;
    CardLead lead;
};

struct PinRange {
    std::string_view module;
    int32_t index;
    NumberRange range;
};

constexpr int32_t kSelectorSteps = 11;  // zk_11Bools: positions 0.0 to 1.0 in tenths
constexpr int32_t kSwitchSteps = 2;

// GUI-side pins each module writes itself.
constexpr std::array kWrittenPins{
    PinSpan{"zk_11Bools", 1, 12}, PinSpan{"zk_BoolLabel", 2, 3}, PinSpan{"zk_Tick", 0, 1},
    PinSpan{"zk_PeakHold", 1, 1}, PinSpan{"zk_GStop", 1, 1},     PinSpan{"zk_GStop", 3, 3},
    PinSpan{"zk_Lock", 1, 1},     PinSpan{"zk_Lock", 3, 3},
};

// A curve's span must hold an even number of pins, since the page halves it: 2 to 11 gives X pins
// 2 to 6 and Y pins 7 to 11.
constexpr std::array kLeads{
    ModuleLead{"zk_11Bools", {LeadKind::kValue, 1, 1}},
    ModuleLead{"zk_BoolLabel", {LeadKind::kText, 3, 3}},
    ModuleLead{"zk_TextPass2", {LeadKind::kText, 1, 1}},
    ModuleLead{"zk_Tick", {LeadKind::kLamp, 0, 0}},
    ModuleLead{"zk_GStop", {LeadKind::kLamp, 1, 1}},
    ModuleLead{"zk_Lock", {LeadKind::kLamp, 1, 1}},
    ModuleLead{"zk_PeakHold", {LeadKind::kValue, 1, 1}},
    ModuleLead{"zk_Choke3", {LeadKind::kValue, 0, 0}},
    ModuleLead{"zk_DSPFloatScaler", {LeadKind::kValue, 3, 3}},
    ModuleLead{"zk_4Shaping", {LeadKind::kCurve, 2, 11}},
};

// Positions a panel control feeds in, nominally 0 to 1.
constexpr NumberRange kUnit{0.0F, 1.0F, 0};
constexpr std::array kRanges{
    PinRange{"zk_11Bools", 0, {0.0F, 1.0F, kSelectorSteps}},
    PinRange{"zk_Tick", 4, {0.0F, 1.0F, kSwitchSteps}},
    PinRange{"zk_PeakHold", 0, kUnit},
    PinRange{"zk_PeakHold", 2, kUnit},
    PinRange{"zk_GStop", 0, kUnit},
    PinRange{"zk_Lock", 0, kUnit},
};

}  // namespace

bool moduleWritesPin(std::string_view module, int32_t index) {
    for (const PinSpan& span : kWrittenPins) {
        if (span.module == module && index >= span.first && index <= span.last) {
            return true;
        }
    }
    return false;
}

CardLead cardLead(std::string_view module) {
    for (const ModuleLead& entry : kLeads) {
        if (entry.module == module) {
            return entry.lead;
        }
    }
    return {};
}

std::optional<NumberRange> knownRange(std::string_view module, int32_t index) {
    for (const PinRange& entry : kRanges) {
        if (entry.module == module && entry.index == index) {
            return entry.range;
        }
    }
    return std::nullopt;
}

}  // namespace pxcli
