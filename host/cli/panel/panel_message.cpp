/*
 * Turns a page's JSON text into one of three message kinds and builds the error reply. Checks run
 * from the outside in: size, syntax, object, type, then the fields of a set, and the first that
 * fails becomes a PanelError rather than an exception. Values leave as script text, so the code
 * that resolves a set reads them by a script's rules; whether the module and pin exist is not
 * checked here.
 */
#include "panel/panel_message.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace pxcli {
namespace {

constexpr int kFloatDigits = 9;  // enough to give back any float exactly

// A name or a pin index, as a script would write it.
std::optional<std::string> word(const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    // Only JSON integers count as an index: 5 becomes "5", but 5.0 is a float and is refused.
    if (value.is_number_integer()) {
        return std::to_string(value.get<int64_t>());
    }
    return std::nullopt;
}

// Booleans become a script's "on" and "off", and strings pass unchanged. Null, arrays and objects
// have no script form and give nothing.
std::optional<std::string> valueText(const nlohmann::json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? "on" : "off";
    }
    if (value.is_number_integer()) {
        return std::to_string(value.get<int64_t>());
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        // The longest result, such as -1.23456789e-308, takes 16 characters and the terminator,
        // well within the buffer.
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", kFloatDigits, number);
        return std::string(text);
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return std::nullopt;
}

// The parser's words without its "[json.exception.parse_error.101] " prefix.
std::string parseProblem(const nlohmann::json::exception& error) {
    const std::string what = error.what();
    // Adding 2 skips the bracket and the space; a text without that mark is kept whole.
    const size_t end = what.find("] ");
    return end == std::string::npos ? what : what.substr(end + 2);
}

}  // namespace

PanelMessage parsePanelMessage(const std::string& text) {
    // The limit itself is accepted: 4096 bytes pass, 4097 do not.
    if (text.size() > kMaxPanelMessage) {
        return PanelError{"message of " + std::to_string(text.size()) + " bytes; the limit is " +
                          std::to_string(kMaxPanelMessage)};
    }
    nlohmann::json message;
    try {
        message = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return PanelError{"the message is not JSON: " + parseProblem(error)};
    }
    if (!message.is_object()) {
        return PanelError{"the message is not a JSON object"};
    }
    const auto type = message.find("type");
    if (type == message.end() || !type->is_string()) {
        return PanelError{"the message has no \"type\""};
    }
    if (*type == "stop") {
        return PanelStop{};
    }
    if (*type != "set") {
        return PanelError{"unknown message type \"" + type->get<std::string>() + "\""};
    }
    const auto module = message.find("module");
    const auto pin = message.find("pin");
    const auto value = message.find("value");
    if (module == message.end() || pin == message.end() || value == message.end()) {
        return PanelError{"set needs \"module\", \"pin\" and \"value\""};
    }
    // A module must be named by a string, while a pin may also be an integer: module 3 is refused,
    // pin 5 is taken.
    const auto module_word = module->is_string() ? word(*module) : std::nullopt;
    const auto pin_word = word(*pin);
    const auto value_text = valueText(*value);
    if (!module_word || !pin_word || !value_text) {
        return PanelError{"set takes a module name, a pin name or index, and a value"};
    }
    // Module "label", pin 5 and value true give the pin "label.5" with the value "on".
    return PanelSet{*module_word + "." + *pin_word, *value_text};
}

std::string panelErrorJson(const std::string& text, const std::string& pin) {
    nlohmann::json message{{"type", "error"}, {"text", text}};
    // With no pin the field is left out, and the page shows the text only in its general error
    // line.
    if (!pin.empty()) {
        message["pin"] = pin;
    }
    // The text may quote what a page sent; bytes that are not valid UTF-8 are replaced, where the
    // default handler would throw.
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace pxcli
