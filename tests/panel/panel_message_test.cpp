// What a page may send, read into a script's set, a stop, or an error for the page.
#include "panel/panel_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pxcli {
namespace {

// Parses page messages and checks which alternative of the PanelMessage variant comes back. In a
// set, module and pin are joined as "module.pin" and the value becomes text, whether it came as a
// number, a boolean or a string. Input that is neither a set nor a stop must give a PanelError
// with a text, and panelErrorJson, tested apart from the parser, wraps such a text as JSON.
TEST(PanelMessage, SetsReadAsAScriptWritesThem) {
    struct Case {
        const char* json;
        const char* pin;
        const char* value;
    };
    // The last row has its keys in another order, one unknown key and an empty value, and is still
    // a set.
    const Case cases[] = {
        {R"({"type":"set","module":"tick","pin":"MS","value":200})", "tick.MS", "200"},
        {R"({"type":"set","module":"tick","pin":3,"value":"ON"})", "tick.3", "ON"},
        {R"({"type":"set","module":"t","pin":"1","value":true})", "t.1", "on"},
        {R"({"type":"set","module":"t","pin":"1","value":false})", "t.1", "off"},
        {R"({"type":"set","module":"b","pin":"0","value":0.7})", "b.0", "0.7"},
        // Nine significant digits, enough to give back any float.
        {R"({"type":"set","module":"b","pin":"0","value":0.123456789})", "b.0", "0.123456789"},
        {R"({"type":"set","module":"l","pin":"0","value":"a \"b\""})", "l.0", "a \"b\""},
        {R"({"value":"","pin":"0","module":"l","type":"set","extra":1})", "l.0", ""},
    };
    for (const Case& c : cases) {
        const PanelMessage message = parsePanelMessage(c.json);
        const auto* set = std::get_if<PanelSet>(&message);
        ASSERT_NE(set, nullptr) << c.json;
        EXPECT_EQ(set->pin, c.pin) << c.json;
        EXPECT_EQ(set->value, c.value) << c.json;
    }
    EXPECT_TRUE(std::holds_alternative<PanelStop>(parsePanelMessage(R"({"type":"stop"})")));
}

TEST(PanelMessage, AnythingElseIsAnError) {
    // The fifth row lacks its closing brace. The last is well formed but longer than
    // kMaxPanelMessage, so its size is the reason to refuse it.
    const std::string cases[] = {
        "",
        "not json",
        "[1,2]",
        "\"set\"",
        R"({"type":"set","module":"t","pin":"1","value":true)",
        R"({"kind":"set"})",
        R"({"type":5})",
        R"({"type":"dance"})",
        R"({"type":"set","module":"t","pin":"1"})",
        R"({"type":"set","module":1,"pin":"1","value":1})",
        R"({"type":"set","module":"t","pin":[1],"value":1})",
        R"({"type":"set","module":"t","pin":"1","value":null})",
        R"({"type":"set","module":"t","pin":"1","value":{"a":1}})",
        R"({"type":"set","module":"t","pin":"1","value":"x)" + std::string(kMaxPanelMessage, 'x') +
            R"("})",
    };
    for (const std::string& text : cases) {
        const PanelMessage message = parsePanelMessage(text);
        const auto* error = std::get_if<PanelError>(&message);
        // The text is cut to 80 characters, or the oversized row would flood the report.
        ASSERT_NE(error, nullptr) << text.substr(0, 80);
        EXPECT_FALSE(error->text.empty());
    }
}

// A number beyond a double is named as the parser read it, not as "not an object".
TEST(PanelMessage, AnOverflowingNumberIsQuotedAsTyped) {
    // 1e400 is correct JSON, but a double ends near 1.8e308.
    const PanelMessage message =
        parsePanelMessage(R"({"type":"set","module":"t","pin":"1","value":1e400})");
    const auto* error = std::get_if<PanelError>(&message);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->text.find("1e400"), std::string::npos) << error->text;
}

TEST(PanelMessage, ErrorsAreValidJsonWhateverTheyQuote) {
    // The byte 0xFF never occurs in UTF-8, and the quotes and the newline need escaping. With
    // false as its last argument parse gives a discarded value instead of throwing, which the next
    // line tests.
    const nlohmann::json error =
        nlohmann::json::parse(panelErrorJson("bad \"\xff\" \n text"), nullptr, false);
    ASSERT_FALSE(error.is_discarded());
    EXPECT_EQ(error["type"], "error");
    // The "pin" key appears when a pin is passed, as in the last call.
    EXPECT_FALSE(error.contains("pin"));
    EXPECT_EQ(nlohmann::json::parse(panelErrorJson("x", "label.22"))["pin"], "label.22");
}

}  // namespace
}  // namespace pxcli
