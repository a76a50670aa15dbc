// libFuzzer program for what a panel page may send: any bytes are read into a set, a stop
// or an error, and the error the page is sent back is valid JSON whatever it quotes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "panel/panel_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const pxcli::PanelMessage message = pxcli::parsePanelMessage(text);
    if (const auto* set = std::get_if<pxcli::PanelSet>(&message)) {
        // MODULE.PIN, as a script writes it; nothing larger than the message came in.
        if (set->pin.find('.') == std::string::npos || set->pin.size() > size ||
            size > pxcli::kMaxPanelMessage) {
            std::abort();
        }
    } else if (const auto* error = std::get_if<pxcli::PanelError>(&message)) {
        if (nlohmann::json::parse(pxcli::panelErrorJson(error->text), nullptr, false)
                .is_discarded()) {
            std::abort();
        }
    }
    return 0;
}
