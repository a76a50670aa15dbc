// Texts from plug-ins and checks made safe for JSON and XML, which must be valid UTF-8
// and, for XML, free of most control characters.
#pragma once

#include <string>

namespace pxcli::validate {

// `text` with every byte that is not part of a well-formed UTF-8 sequence written as
// "\xNN", so nothing is lost and the result is valid UTF-8.
std::string validUtf8(const std::string& text);

// A JSON string literal, quotes included.
std::string jsonString(const std::string& text);

// Text for XML element content, or with `attribute` for an attribute value (where line
// breaks and tabs become character references, which attribute normalisation keeps).
// Control characters XML cannot carry at all are written as "\xNN".
std::string xmlText(const std::string& text, bool attribute);

}  // namespace pxcli::validate
