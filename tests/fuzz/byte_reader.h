// Reads a fuzzer's input as a stream of small decisions. Past the end every read answers
// 0, so any input, however short, decodes into some sequence of host actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace pxfuzz {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : m_data(data) {}

    bool empty() const { return m_next >= m_data.size(); }

    uint8_t byte() { return empty() ? 0 : m_data[m_next++]; }

    uint32_t u32() {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= uint32_t{byte()} << shift;
        }
        return value;
    }

    int32_t i32() { return static_cast<int32_t>(u32()); }

    bool flag() { return (byte() & 1) != 0; }

    // A number from 0 to n - 1 (0 when n is 0); one byte for n up to 256, else four.
    uint32_t below(uint32_t n) {
        if (n == 0) {
            return 0;
        }
        return (n <= 256 ? byte() : u32()) % n;
    }

    template <typename T, size_t N>
    T pick(const T (&choices)[N]) {
        return choices[below(N)];
    }

    // Up to `count` bytes straight from the input, fewer near its end.
    std::span<const uint8_t> take(size_t count) {
        const size_t available = empty() ? 0 : m_data.size() - m_next;
        const size_t n = count < available ? count : available;
        const std::span<const uint8_t> bytes = m_data.subspan(m_next, n);
        m_next += n;
        return bytes;
    }

private:
    std::span<const uint8_t> m_data;
    size_t m_next = 0;
};

}  // namespace pxfuzz
