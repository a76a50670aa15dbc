#include "io/float_wav_header.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace pxcli {
namespace {

// RIFF header (12 bytes), then the extensible format chunk: its header (8) and 40 bytes.
constexpr size_t kRiffBytes = 12;
constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kExtensibleFmtBytes = 40;
constexpr size_t kHeaderBytes = kRiffBytes + kChunkHeaderBytes + kExtensibleFmtBytes;
constexpr uint16_t kExtensibleTag = 0xFFFE;
constexpr uint16_t kFloatTag = 3;
// The plain format chunk: tag, channels, rate, bytes per second, block size, bits (16
// bytes), then the extension's size, 0.
constexpr uint32_t kPlainFmtBytes = 18;
constexpr size_t kCommonFmtBytes = 16;
constexpr size_t kFmtAt = kRiffBytes + kChunkHeaderBytes;
// The extension's sub-format, whose first two bytes are the tag of what it holds.
constexpr size_t kSubFormatAt = kFmtAt + 24;

uint32_t little32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t little16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

void putLittle(uint8_t* bytes, uint32_t value, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

bool plainFloatWavHeader(int descriptor) {
    std::array<uint8_t, kHeaderBytes> old{};
    const ssize_t got = pread(descriptor, old.data(), old.size(), 0);
    if (got < 0) {
        return false;
    }
    if (got != static_cast<ssize_t>(old.size()) || std::memcmp(old.data(), "RIFF", 4) != 0 ||
        std::memcmp(old.data() + 8, "WAVE", 4) != 0 ||
        std::memcmp(old.data() + kRiffBytes, "fmt ", 4) != 0 ||
        little32(old.data() + kRiffBytes + 4) != kExtensibleFmtBytes ||
        little16(old.data() + kFmtAt) != kExtensibleTag ||
        little16(old.data() + kSubFormatAt) != kFloatTag) {
        return true;
    }
    std::array<uint8_t, kHeaderBytes> plain{};
    std::memcpy(plain.data(), old.data(), kRiffBytes + 4);
    putLittle(plain.data() + kRiffBytes + 4, kPlainFmtBytes, 4);
    std::memcpy(plain.data() + kFmtAt, old.data() + kFmtAt, kCommonFmtBytes);
    putLittle(plain.data() + kFmtAt, kFloatTag, 2);
    // The extension's size stays 0, as the array was made.
    const size_t junk = kFmtAt + kPlainFmtBytes;
    std::memcpy(plain.data() + junk, "JUNK", 4);
    putLittle(plain.data() + junk + 4,
              static_cast<uint32_t>(kHeaderBytes - junk - kChunkHeaderBytes), 4);
    return pwrite(descriptor, plain.data(), plain.size(), 0) == static_cast<ssize_t>(plain.size());
}

}  // namespace pxcli
