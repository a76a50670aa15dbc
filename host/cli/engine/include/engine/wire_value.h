// A value carried by a wire between pins of different numeric types: the number it
// stands for, in the representation of the pin it reaches.
#pragma once

#include <cstdint>

namespace pxcli {

// [any] `bits` as a pin of `from` holds them (float bits for DT_FLOAT), converted for a pin of
// `to`: floats to integers round to nearest, anything non-zero is a true bool.
int32_t convertedValue(int32_t from, int32_t to, int32_t bits);

}  // namespace pxcli
