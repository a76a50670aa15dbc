#include "hostile_values.h"

#include <bit>
#include <climits>

#include "unusual_floats.h"

namespace pxfuzz {
namespace {

constexpr int32_t kSpecialIntegers[] = {
    0,
    1,
    -1,
    2,
    3,
    10,
    24,
    25,
    1000,
    2147483,
    2147484,
    INT32_MAX,
    INT32_MAX - 1,
    INT32_MIN,
    INT32_MIN + 1,
};

// Lengths around the working limits of the text modules (a label field of 100 characters,
// a label of 200, a default text buffer of 100, a time-out text buffer of 256, list
// buffers of 1024), and one far beyond all of them.
constexpr size_t kTextLengths[] = {
    99, 100, 101, 199, 200, 201, 254, 255, 256, 257, 1023, 1024, 1025, 4096, 65536,
};
constexpr size_t kMaxPatternBytes = 4;
constexpr size_t kMaxListFields = 40;
constexpr size_t kMaxRawTextBytes = 255;

// `length` characters repeating a pattern of one to four bytes taken from the input.
std::string patterned(ByteReader& in, size_t length) {
    const auto pattern = in.take(1 + in.below(kMaxPatternBytes));
    if (pattern.empty()) {
        return std::string(length, 'x');
    }
    std::string result(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        result[i] = static_cast<char>(pattern[i % pattern.size()]);
    }
    return result;
}

}  // namespace

uint32_t floatBits(ByteReader& in) {
    return in.flag() ? in.pick(pxtest::kSpecialFloatBits) : in.u32();
}

float floatValue(ByteReader& in) { return std::bit_cast<float>(floatBits(in)); }

int32_t integer(ByteReader& in) { return in.flag() ? in.pick(kSpecialIntegers) : in.i32(); }

std::string text(ByteReader& in) {
    switch (in.below(4)) {
    case 0:
        return {};
    case 1: {
        const auto bytes = in.take(in.below(kMaxRawTextBytes + 1));
        return std::string(bytes.begin(), bytes.end());
    }
    case 2:
        return patterned(in, in.pick(kTextLengths));
    default: {
        // A comma-separated list whose fields may each run past the limits.
        std::string list;
        const size_t fields = in.below(kMaxListFields + 1);
        for (size_t f = 0; f < fields; ++f) {
            if (f > 0) {
                list += ',';
            }
            list += in.flag() ? patterned(in, in.pick(kTextLengths)) : patterned(in, in.byte());
        }
        return list;
    }
    }
}

}  // namespace pxfuzz
