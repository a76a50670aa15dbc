// A value crossing a wire between pins of different types: the number it stands for,
// rounded to nearest, saturated, and any non-zero number a true bool.
#include "engine/wire_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "px_codes.h"

namespace pxtest {
namespace {

// Values cross a wire as raw 32 bits, so a float is handed over by its bit pattern: 1.0f becomes
// 0x3F800000, where a plain cast would give 1.
int32_t floatBits(float value) { return std::bit_cast<int32_t>(value); }

TEST(WireValue, ConvertsAsTheNumberItStandsFor) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t from;
        int32_t to;
        int32_t bits;
        int32_t expected;
    };
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where half-to-even would give 2
    // and -2. Finite numbers beyond the int range saturate, but NaN and infinity give 0. Negative
    // zero has its sign bit set, so a bool has to be decided from the number and not from the
    // bits.
    const Case cases[] = {
        {DT_FLOAT, DT_INT, floatBits(0.6f), 1},
        {DT_FLOAT, DT_INT, floatBits(-2.5f), -3},
        {DT_FLOAT, DT_INT, floatBits(2.5f), 3},
        {DT_FLOAT, DT_INT, floatBits(1e12f), kMax},
        {DT_FLOAT, DT_INT, floatBits(-1e12f), kMin},
        {DT_FLOAT, DT_INT, floatBits(std::nanf("")), 0},
        {DT_FLOAT, DT_INT, floatBits(std::numeric_limits<float>::infinity()), 0},
        {DT_FLOAT, DT_BOOL, floatBits(-0.5f), 1},
        {DT_FLOAT, DT_BOOL, floatBits(0.0f), 0},
        {DT_FLOAT, DT_BOOL, floatBits(-0.0f), 0},
        {DT_INT, DT_FLOAT, 7, floatBits(7.0f)},
        {DT_INT, DT_BOOL, -3, 1},
        {DT_BOOL, DT_FLOAT, 1, floatBits(1.0f)},
        {DT_INT, DT_INT, 12345, 12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << ", bits " << c.bits);
        // Both sides are compared as bits of the target type, which makes float results exact.
        EXPECT_EQ(pxcli::convertedValue(c.from, c.to, c.bits), c.expected);
    }
}

}  // namespace
}  // namespace pxtest
