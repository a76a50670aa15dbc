// Pin values as texts: default texts parsed into a pin's representation, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pxhost {

// The 32 bits a value pin of `datatype` holds for `text` (float bits for DT_FLOAT,
// the integer otherwise); nothing when the text does not parse for the type.
std::optional<int32_t> parseValue(int32_t datatype, const std::string& text);
std::string formatValue(int32_t datatype, int32_t bits);
// Value of the choice "label=value" named by label or value in a DT_ENUM list; a label
// is matched regardless of letter case when nothing matches exactly.
std::optional<int32_t> parseChoice(const std::string& choices, const std::string& text);

}  // namespace pxhost
