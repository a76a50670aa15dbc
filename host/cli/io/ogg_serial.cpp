/*
 * Walks the file page by page from offset 0, reading each page whole because its checksum covers
 * the body, then writes back only the header and segment table. Offsets are passed explicitly, so
 * the descriptor's own position does not move. Pages done before a failure stay rewritten.
 */
#include "io/ogg_serial.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pxcli {
namespace {

// A page: "OggS", version, flags, granule position (8), serial (4), sequence (4),
// checksum (4), segment count, then the segment table and the body.
constexpr size_t kHeaderBytes = 27;
constexpr size_t kSerialAt = 14;
constexpr size_t kChecksumAt = 22;
constexpr size_t kSegmentCountAt = 26;
constexpr uint32_t kSerial = 0x70786873;  // "pxhs"
constexpr uint32_t kPolynomial = 0x04C11DB7;

// Each entry is what one byte leaves after eight shifts: for 1, the set bit reaches the top after
// seven, and the eighth leaves kPolynomial itself.
constexpr std::array<uint32_t, 256> checksumTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < table.size(); ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ kPolynomial : r << 1;
        }
        table[i] = r;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = checksumTable();

// The Ogg checksum: CRC-32 with that polynomial, no reflection, starting from 0.
uint32_t checksum(const std::vector<uint8_t>& page) {
    uint32_t crc = 0;
    for (const uint8_t byte : page) {
        crc = (crc << 8) ^ kTable[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

void putLittle32(uint8_t* bytes, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A short read counts as failure, which is how the loop in fixOggSerial stops at the end of the
// file.
bool readAt(int descriptor, uint8_t* into, size_t size, off_t at) {
    return pread(descriptor, into, size, at) == static_cast<ssize_t>(size);
}

}  // namespace

bool fixOggSerial(int descriptor) {
    off_t at = 0;
    std::vector<uint8_t> page(kHeaderBytes);
    while (readAt(descriptor, page.data(), kHeaderBytes, at)) {
        // Bytes without the page mark end the walk as a success, before anything is written at
        // that offset.
        if (std::memcmp(page.data(), "OggS", 4) != 0) {
            return true;
        }
        const size_t segments = page[kSegmentCountAt];
        page.resize(kHeaderBytes + segments);
        if (!readAt(descriptor, page.data() + kHeaderBytes, segments,
                    at + static_cast<off_t>(kHeaderBytes))) {
            return false;
        }
        size_t body = 0;
        // The table's bytes add up to the body's size: 255, 255 and 10 make 520.
        for (size_t s = 0; s < segments; ++s) {
            body += page[kHeaderBytes + s];
        }
        const size_t header = page.size();
        page.resize(header + body);
        if (!readAt(descriptor, page.data() + header, body, at + static_cast<off_t>(header))) {
            return false;
        }
        putLittle32(page.data() + kSerialAt, kSerial);
        // The checksum is taken with its own field zeroed and the new serial already in place.
        putLittle32(page.data() + kChecksumAt, 0);
        putLittle32(page.data() + kChecksumAt, checksum(page));
        if (pwrite(descriptor, page.data(), header, at) != static_cast<ssize_t>(header)) {
            return false;
        }
        at += static_cast<off_t>(page.size());
        page.resize(kHeaderBytes);
    }
    return true;
}

}  // namespace pxcli
