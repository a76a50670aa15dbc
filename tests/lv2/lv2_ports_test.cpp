// Pin descriptions as LV2 ports: which pins become ports, of which kind, with which
// symbol, default, range and scale points.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "px_codes.h"
#include "px_lv2_ports.h"

namespace {

using px_lv2::PortKind;

// Fills the record by position, so the arguments follow the member order of PXPinProperties and a
// reordering there must be mirrored here. The texts are passed on as plain pointers; the tests
// give literals, which outlive the list.
PXPinProperties pin(const char* name, int32_t direction, int32_t datatype,
                    const char* default_text = nullptr, const char* choices = nullptr,
                    int32_t flags = 0) {
    return PXPinProperties{nullptr, direction, datatype, name, default_text, choices, flags, 0};
}

// One expected port. An empty optional means that the port states no such value, which is
// different from stating 0; scale_points is only their number.
struct Expected {
    int32_t pin;
    PortKind kind;
    int32_t direction;
    std::string symbol;
    std::optional<float> default_value;
    std::optional<float> minimum;
    std::optional<float> maximum;
    size_t scale_points;
};

TEST(Lv2Ports, AudioSidePinsBecomePortsWithTheirDefaultsAndRanges) {
    // Pin numbers and port positions drift apart in this list. The panel-only record takes no
    // number, so "Mid" is pin 0, while "Label" uses up number 1 without giving a port, so the
    // second port is pin 2. Ten records thus give eight ports.
    const std::vector<PXPinProperties> pins{
        pin("Panel Only", DR_IN, DT_FLOAT, "1", nullptr, IO_UI_COMMUNICATION),  // no pin number
        pin("Mid", DR_IN, DT_FSAMPLE, "0"),                                     // pin 0
        pin("Label", DR_IN, DT_TEXT, "x"),                                      // pin 1, no port
        pin("Count (MS)", DR_IN, DT_INT, "-15"),                                // pin 2
        pin("On", DR_IN, DT_BOOL, "on"),                                        // pin 3
        pin("MODE", DR_IN, DT_ENUM, "Right 2 Left", "Left 2 Right=0,Right 2 Left=1"),
        pin("Mode", DR_IN, DT_ENUM, "-2", "Low=-2,High=7"),  // pin 5: the symbol repeats
        pin("2nd", DR_OUT, DT_FLOAT, "3"),                   // pin 6: outputs take no default
        pin("", DR_IN, DT_FLOAT, "not a number"),            // pin 7
        pin("Both", DR_OUT, DT_BOOL, nullptr, nullptr, IO_UI_COMMUNICATION | IO_UI_AND_DSP),
    };
    // An enum default may be a label or a number: "Right 2 Left" is looked up and gives 1, "-2" is
    // taken as the value itself. The range spans the choices' values, here -2 to 7. Text that is
    // no number leaves the default empty.
    const std::vector<Expected> expected{
        {0, PortKind::kAudio, DR_IN, "mid", std::nullopt, std::nullopt, std::nullopt, 0},
        {2, PortKind::kControl, DR_IN, "count_ms", -15.0f, std::nullopt, std::nullopt, 0},
        {3, PortKind::kControl, DR_IN, "on", 1.0f, 0.0f, 1.0f, 0},
        {4, PortKind::kControl, DR_IN, "mode", 1.0f, 0.0f, 1.0f, 2},
        {5, PortKind::kControl, DR_IN, "mode_2", -2.0f, -2.0f, 7.0f, 2},
        {6, PortKind::kControl, DR_OUT, "_2nd", std::nullopt, std::nullopt, std::nullopt, 0},
        {7, PortKind::kControl, DR_IN, "pin", std::nullopt, std::nullopt, std::nullopt, 0},
        {8, PortKind::kControl, DR_OUT, "both", std::nullopt, 0.0f, 1.0f, 0},
    };
    const std::vector<px_lv2::Port> ports = px_lv2::portsOf(pins);
    // Has to stop the test on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(ports.size(), expected.size());
    for (size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(expected[i].symbol);
        EXPECT_EQ(ports[i].pin, expected[i].pin);
        EXPECT_EQ(ports[i].kind, expected[i].kind);
        EXPECT_EQ(ports[i].direction, expected[i].direction);
        EXPECT_EQ(ports[i].symbol, expected[i].symbol);
        EXPECT_EQ(ports[i].default_value, expected[i].default_value);
        EXPECT_EQ(ports[i].minimum, expected[i].minimum);
        EXPECT_EQ(ports[i].maximum, expected[i].maximum);
        EXPECT_EQ(ports[i].scale_points.size(), expected[i].scale_points);
    }
    // Position 3 is pin 4, "MODE". The digit and spaces belong to the label; only the part after
    // "=" is the value.
    EXPECT_EQ(ports[3].scale_points[1].label, "Right 2 Left");
    EXPECT_EQ(ports[3].scale_points[1].value, 1);
}

TEST(Lv2Ports, SymbolsAreValidLv2Symbols) {
    // Letters become lower case and each run of other characters, underscores included, shrinks to
    // one underscore, with none kept at the ends. A leading digit gets an underscore in front, as
    // an LV2 symbol may not start with a digit, and a name with nothing usable left becomes "pin".
    const std::pair<const char*, const char*> cases[] = {
        {"Off Period (S)", "off_period_s"},
        {"  X1 ", "x1"},
        {"9", "_9"},
        {"Ärger", "rger"},
        {"---", "pin"},
        {"a--b__c", "a_b_c"},
    };
    for (const auto& [name, symbol] : cases) {
        EXPECT_EQ(px_lv2::symbolFor(name), symbol) << name;
    }
}

}  // namespace
