// The call frame information reader the real-time walk uses in Windows images: the distance
// from the stack pointer to the frame's canonical address, row by row as the instructions
// move it, with a remembered state restored, and nothing where the frame is addressed from
// a frame pointer or no entry covers the address.
#include "pe_unwind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using pxhost::pe::frameSizeAt;
using pxhost::pe::looksLikeFrameInfo;

// An .eh_frame as GCC writes one for i386: a CIE with augmentation "zR", pc-relative 4-byte
// pointers, the frame's address at esp+4, then one FDE per function.
class FrameInfo {
public:
    FrameInfo() {
        m_bytes.reserve(kRoom);  // pc-relative fields: the bytes must not move
        const size_t length = begin();
        put32(0);  // a CIE
        put({1, 'z', 'R', 0, 1, 0x7C, 8, 1, kPcRelativeSdata4, 0x0C, 4, 4, 0x88, 1});
        end(length);
    }
    void function(uintptr_t start, uint32_t size, const std::vector<uint8_t>& instructions) {
        const size_t length = begin();
        put32(static_cast<uint32_t>(m_bytes.size()));  // back to the CIE at 0
        put32(static_cast<uint32_t>(start - reinterpret_cast<uintptr_t>(here())));
        put32(size);
        put({0});  // no augmentation data
        put(instructions);
        end(length);
    }
    const uint8_t* data() const { return m_bytes.data(); }
    size_t size() const { return m_bytes.size(); }

private:
    static constexpr size_t kRoom = 512;
    static constexpr uint8_t kPcRelativeSdata4 = 0x1B;
    const uint8_t* here() const { return m_bytes.data() + m_bytes.size(); }
    void put(const std::vector<uint8_t>& bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    void put32(uint32_t value) {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, sizeof bytes);
        put({bytes[0], bytes[1], bytes[2], bytes[3]});
    }
    size_t begin() {
        put32(0);
        return m_bytes.size();
    }
    void end(size_t after_length) {
        while ((m_bytes.size() - after_length) % 4 != 0) {
            m_bytes.push_back(0);  // DW_CFA_nop
        }
        const auto length = static_cast<uint32_t>(m_bytes.size() - after_length);
        std::memcpy(m_bytes.data() + after_length - 4, &length, sizeof length);
    }

    std::vector<uint8_t> m_bytes;
};

constexpr uintptr_t kPushes = 0x10000;
constexpr uintptr_t kFramePointer = 0x20000;

TEST(PeUnwind, FrameSizesRowByRow) {
    FrameInfo info;
    // push; sub $0x18; ... add $0x1c with the state remembered; ret; more code after it.
    info.function(kPushes, 0x20,
                  {0x41, 0x0E, 8, 0x42, 0x0E, 0x20, 0x0A, 0x50, 0x0E, 4, 0x41, 0x0B});
    // push %ebp; mov %esp,%ebp: from then on addressed from ebp.
    info.function(kFramePointer, 0x10, {0x41, 0x0E, 8, 0x0D, 5});
    ASSERT_TRUE(looksLikeFrameInfo(info.data(), info.size()));
    const struct {
        uintptr_t pc;
        std::optional<uint32_t> size;
    } cases[] = {
        {kPushes, 4},
        {kPushes + 1, 8},
        {kPushes + 2, 8},
        {kPushes + 3, 0x20},
        {kPushes + 0x12, 0x20},
        {kPushes + 0x13, 4},
        {kPushes + 0x14, 0x20},  // the remembered state, restored
        {kPushes + 0x1F, 0x20},
        {kPushes + 0x20, std::nullopt},  // past the function
        {kPushes - 1, std::nullopt},
        {kFramePointer, 4},
        {kFramePointer + 1, std::nullopt},  // a frame pointer's frame
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameSizeAt(info.data(), info.size(), c.pc), c.size) << std::hex << c.pc;
    }
}

TEST(PeUnwind, OtherBytesAreNoFrameInfo) {
    const std::vector<uint8_t> zeros(64, 0);
    const std::vector<uint8_t> text{'a', ' ', 't', 'e', 'x', 't', ' ', 'o',
                                    'f', ' ', 'd', 'a', 't', 'a', 0,   0};
    for (const auto* bytes : {&zeros, &text}) {
        EXPECT_FALSE(looksLikeFrameInfo(bytes->data(), bytes->size()));
        EXPECT_EQ(frameSizeAt(bytes->data(), bytes->size(), kPushes), std::nullopt);
    }
    // A record whose length runs past the section's end.
    FrameInfo info;
    info.function(kPushes, 0x20, {0x41, 0x0E, 8});
    EXPECT_EQ(frameSizeAt(info.data(), info.size() - 4, kPushes + 1), std::nullopt);
}

}  // namespace
