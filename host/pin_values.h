// Pin values as texts: default texts parsed into a pin's representation, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "px_records.h"

namespace pxhost {

// The 32 bits a pin starts with for its default text, read as px_default_text.h says
// (float bits for DT_FLOAT and DT_FSAMPLE); nothing when the pin has no default, when it
// does not read, or for a float beyond a float's range. The host and validate read every
// default through this.
std::optional<int32_t> readDefault(const PXPinProperties& description);

// The 32 bits a value pin of `datatype` holds for `text` (float bits for DT_FLOAT,
// the integer otherwise); nothing when the text does not parse for the type.
std::optional<int32_t> parseValue(int32_t datatype, const std::string& text);
std::string formatValue(int32_t datatype, int32_t bits);
// Value of the choice "label=value" named by label or value in a DT_ENUM list; a label
// is matched regardless of letter case when nothing matches exactly.
std::optional<int32_t> parseChoice(const std::string& choices, const std::string& text);

}  // namespace pxhost
