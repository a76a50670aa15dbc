#include "hostile_values.h"

#include <bit>
#include <climits>

namespace pxfuzz {
namespace {

constexpr uint32_t kSpecialFloats[] = {
    0x00000000u,  // 0.0
    0x80000000u,  // -0.0
    0x00000001u,  // smallest denormal
    0x807FFFFFu,  // largest negative denormal
    0x00800000u,  // smallest normal
    0x7F7FFFFFu,  // largest float
    0xFF7FFFFFu,  // its negative
    0x7F800000u,  // infinity
    0xFF800000u,  // -infinity
    0x7FC00000u,  // quiet NaN
    0xFFC12345u,  // negative quiet NaN with a payload
    0x7F800001u,  // signalling NaN
    0x3F000000u,  // 0.5, the Tick's switching point
    0x3F800000u,  // 1.0
    0xBF800000u,  // -1.0
    0x4F000000u,  // 2^31, just past the 32-bit integers
    0xCF000001u,  // just below -2^31
    0x3A83126Fu,  // 0.001, the peak hold's floor
    0x472C4400u,  // 44100.0
};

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

uint32_t floatBits(ByteReader& in) { return in.flag() ? in.pick(kSpecialFloats) : in.u32(); }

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
