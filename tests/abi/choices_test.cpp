// The one parser of enum choice lists, which the host, pxhost and its validator share.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "px_choices.h"

namespace {

// A list is well formed only if it has at least one item and every item is a label, an equals sign
// and a whole signed 32-bit number. The limits are tested on both sides: 2147483647 passes and
// 2147483648 fails.
TEST(Choices, WellFormedLists) {
    const struct {
        const char* list;
        bool well_formed;
    } cases[] = {
        {"OFF=0,ON=1", true},
        {"Left 2 Right=0,Right 2 Left=1", true},
        {"Low=-15,High=+15", true},
        {"Least=-2147483648,Most=2147483647", true},
        {"", false},
        {"OFF", false},
        {"=0", false},
        {"OFF=", false},
        {"OFF=zero", false},
        {"OFF= 0", false},
        {"OFF=0,", false},
        {"OFF=0,,ON=1", false},
        {"Big=2147483648", false},
        {"Small=-2147483649", false},
        {"OFF=-", false},
        // A number ends with its item: trailing characters make the item malformed.
        {"OFF=0x", false},
        {"A=12ab", false},
        {"OFF=0x,ON=1", false},
        {"OFF=0,ON=1 ", false},
        {"OFF=1.5", false},
    };
    for (const auto& c : cases) {
        // The list is printed on failure because the loop gives the same source line for each row.
        EXPECT_EQ(px_choices_well_formed(c.list), c.well_formed) << '"' << c.list << '"';
    }
}

// One bad item makes the result false but does not stop the visit. Of the five items, "broken" has
// no equals sign, "=3" no label and "12ab" trailing characters, which leaves A and B.
TEST(Choices, VisitingSkipsMalformedItemsInOrder) {
    std::vector<std::string> labels;
    std::vector<int32_t> values;
    const bool well_formed =
        px_for_each_choice("A=1,broken,B=-2,=3,C=12ab", [&](const PXChoice& c) {
            labels.emplace_back(c.label);
            values.push_back(c.value);
        });
    EXPECT_FALSE(well_formed);
    EXPECT_EQ(labels, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(values, (std::vector<int32_t>{1, -2}));
}

// Values are compared as text, not as numbers: "01" does not find OFF=0, and "+1" finds Up=+1
// where "1" does not. Labels are case-sensitive, so "on" misses ON. A malformed item cannot be
// found even by its label, as A=x shows.
TEST(Choices, FoundByLabelOrByTheValueAsWritten) {
    const struct {
        const char* list;
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"OFF=0,ON=1", "ON", 1},
        {"OFF=0,ON=1", "0", 0},
        {"Left 2 Right=0,Right 2 Left=1", "Right 2 Left", 1},
        {"OFF=0,ON=1", "on", std::nullopt},
        {"OFF=0,ON=1", "2", std::nullopt},
        {"OFF=0,ON=1", "01", std::nullopt},
        {"Up=+1", "1", std::nullopt},
        {"Up=+1", "+1", 1},
        {"1=5,One=1", "1", 5},  // the first item that matches, by label or by value
        {"A=x,B=1", "A", std::nullopt},
    };
    for (const auto& c : cases) {
        // Comparing optionals tells a choice whose value is 0 from no choice at all.
        EXPECT_EQ(px_find_choice(c.list, c.text), c.value) << c.list << " / " << c.text;
    }
}

}  // namespace
