/*
 * Converts a pin value between numeric types by way of a double, which holds each int32 and float
 * exactly.
 */
#include "engine/wire_value.h"

#include <bit>
#include <cmath>
#include <limits>

#include "px_codes.h"

namespace pxcli {

int32_t convertedValue(int32_t from, int32_t to, int32_t bits) {
    if (from == to) {
        return bits;
    }
    const double number = from == DT_FLOAT ? std::bit_cast<float>(bits) : bits;
    switch (to) {
    case DT_FLOAT:
        return std::bit_cast<int32_t>(static_cast<float>(number));
    case DT_BOOL:
        return number != 0.0 ? 1 : 0;
    default:
        // NaN and infinities give 0, while a finite 3e9 gives 2147483647. Halves round away from
        // zero: 2.5 becomes 3, -2.5 becomes -3.
        if (!std::isfinite(number)) {
            return 0;
        }
        // Out-of-range values saturate rather than overflow the conversion.
        return static_cast<int32_t>(
            std::lround(std::fmax(std::fmin(number, std::numeric_limits<int32_t>::max()),
                                  std::numeric_limits<int32_t>::min())));
    }
}

}  // namespace pxcli
