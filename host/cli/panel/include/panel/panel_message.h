// The messages a panel page sends: a pin's new value, delivered as a script's set, or
// the end of the run. Anything else is answered with an error and the run goes on.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

namespace pxcli {

// Larger messages are refused before they are read as JSON.
inline constexpr size_t kMaxPanelMessage = 4096;

struct PanelSet {
    std::string pin;    // MODULE.PIN, as a script writes it
    std::string value;  // as a script writes it
};
struct PanelStop {};
struct PanelError {
    std::string text;
};

using PanelMessage = std::variant<PanelSet, PanelStop, PanelError>;

// {"type":"set","module":"label","pin":"5","value":true} or {"type":"stop"}.
PanelMessage parsePanelMessage(const std::string& text);

// The JSON the page is sent for an error; `pin` (MODULE.PIN as the page named it) places
// it beside that pin too.
std::string panelErrorJson(const std::string& text, const std::string& pin = {});

}  // namespace pxcli
