// A pin as a test sees it, and the texts of its values: default texts read as the host
// reads them, and values written back as texts.
#pragma once

#include <cstdint>
#include <string>

#include "px_records.h"

namespace px::testing {

struct PinInfo {
    std::string name;
    int32_t datatype = 0;
    int32_t direction = 0;
    int32_t flags = 0;
    void* member = nullptr;    // bound member, or null
    std::string default_text;  // empty when the description gives none
    std::string choices;       // DT_ENUM: "label=value,..."
};

// [test thread] The fields of a description a module wrote.
PinInfo describedPin(const PXPinProperties& description);
// [test thread] The 32 bits a value pin holds for `text` (float bits for DT_FLOAT; a choice
// by label or value; true/false, on/off or a number for a bool). Throws Error naming the
// pin when the text does not read for its type.
int32_t readValueText(const PinInfo& pin, const std::string& text);
// [test thread] A value as the host shows it: a float to nine digits, integers whole.
std::string valueText(int32_t datatype, int32_t bits);

}  // namespace px::testing
