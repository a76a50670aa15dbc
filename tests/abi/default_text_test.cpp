// The one reading of default texts, which the host, pxhost's commands, validate and the pin
// tables' compile-time checks share: every form of every type, and what does not read.
#include <gtest/gtest.h>

#include <bit>
#include <optional>

#include "pin_values.h"
#include "px_codes.h"
#include "px_default_text.h"

namespace {

constexpr const char* kCurves = "Linear=0,Power=1,Down=-2";

TEST(DefaultText, EveryFormReadsAsTheHostStartsThePin) {
    const struct {
        int32_t datatype;
        const char* text;
        std::optional<int32_t> bits;  // nothing: the default does not read
    } cases[] = {
        {DT_ENUM, "Power", 1},
        {DT_ENUM, "1", 1},
        {DT_ENUM, "Down", -2},
        {DT_ENUM, "-2", -2},
        {DT_ENUM, "power", std::nullopt},  // a label as written, letter case too
        {DT_ENUM, "2", std::nullopt},
        {DT_ENUM, "Power ", std::nullopt},
        {DT_ENUM, "", std::nullopt},
        {DT_BOOL, "true", 1},
        {DT_BOOL, "on", 1},
        {DT_BOOL, "false", 0},
        {DT_BOOL, "off", 0},
        {DT_BOOL, "0", 0},
        {DT_BOOL, "-7", 1},
        {DT_BOOL, "yes", std::nullopt},
        {DT_BOOL, "True", std::nullopt},
        {DT_INT, "42", 42},
        {DT_INT, "+42", 42},
        {DT_INT, "-2147483648", INT32_MIN},
        {DT_INT, "2147483648", std::nullopt},
        {DT_INT, "2.5", std::nullopt},
        {DT_INT, " 1", std::nullopt},
        {DT_INT, "0x10", std::nullopt},
        {DT_FLOAT, "0.5", std::bit_cast<int32_t>(0.5f)},
        {DT_FLOAT, "-60", std::bit_cast<int32_t>(-60.0f)},
        {DT_FLOAT, ".5", std::bit_cast<int32_t>(0.5f)},
        {DT_FLOAT, "5.", std::bit_cast<int32_t>(5.0f)},
        {DT_FLOAT, "1e-3", std::bit_cast<int32_t>(1e-3f)},
        {DT_FLOAT, "-1.5E+2", std::bit_cast<int32_t>(-150.0f)},
        {DT_FSAMPLE, "0", 0},
        {DT_FLOAT, "1e39", std::nullopt},  // beyond a float's range
        {DT_FLOAT, "inf", std::nullopt},
        {DT_FLOAT, "nan", std::nullopt},
        {DT_FLOAT, "0x1p3", std::nullopt},
        {DT_FLOAT, "1e", std::nullopt},
        {DT_FLOAT, ".", std::nullopt},
        {DT_FLOAT, "-", std::nullopt},
        {DT_FLOAT, "0.5dB", std::nullopt},
        {DT_FLOAT, " 0.5", std::nullopt},
        {DT_FLOAT, "", std::nullopt},
    };
    for (const auto& c : cases) {
        PXPinProperties pin{};
        pin.datatype = c.datatype;
        pin.default_text = c.text;
        pin.type_options = c.datatype == DT_ENUM ? kCurves : nullptr;
        EXPECT_EQ(pxhost::readDefault(pin), c.bits)
            << "type " << c.datatype << " \"" << c.text << '"';
        // The compile-time reading agrees, but for the range of a float, which only the
        // host's conversion knows.
        if (c.bits || std::string_view(c.text) != "1e39") {
            EXPECT_EQ(px_default_reads(c.datatype, c.text, pin.type_options ? kCurves : ""),
                      c.bits.has_value())
                << "type " << c.datatype << " \"" << c.text << '"';
        }
    }
}

TEST(DefaultText, NothingReadsWithoutAValidListOrADefault) {
    PXPinProperties pin{};
    pin.datatype = DT_ENUM;
    pin.default_text = "On";
    pin.type_options = "Off,On";
    EXPECT_EQ(pxhost::readDefault(pin), std::nullopt);
    pin.type_options = nullptr;
    EXPECT_EQ(pxhost::readDefault(pin), std::nullopt);
    pin.type_options = "Off=0,On=1";
    pin.default_text = nullptr;
    EXPECT_EQ(pxhost::readDefault(pin), std::nullopt);
}

// The reading is usable where a pin table is checked: at compile time.
static_assert(px_read_whole_default(DT_ENUM, "Power", "Linear=0,Power=1") == 1);
static_assert(!px_default_reads(DT_ENUM, "Cubic", "Linear=0,Power=1"));
static_assert(px_default_reads(DT_FLOAT, "-1.5e-3", ""));
static_assert(px_default_reads(DT_TEXT, "", ""));

}  // namespace
