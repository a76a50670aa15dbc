/*
 * Folds each value byte by byte into a running FNV-1a digest that endStep stores and restarts.
 */
#include "session_trace.h"

namespace pxfuzz {
namespace {

constexpr uint64_t kPrime = 0x100000001b3u;  // FNV-1a 64
constexpr int kByteBits = 8;
constexpr uint64_t kByteMask = 0xFF;

}  // namespace

void SessionTrace::add(uint64_t word) {
    // Lowest byte first, whatever the machine's byte order.
    for (int byte = 0; byte < static_cast<int>(sizeof word); ++byte) {
        m_digest = (m_digest ^ ((word >> (kByteBits * byte)) & kByteMask)) * kPrime;
    }
}

void SessionTrace::add(const std::string& text) {
    // The length keeps "ab", "c" apart from "a", "bc".
    add(uint64_t{text.size()});
    for (const char c : text) {
        m_digest = (m_digest ^ static_cast<unsigned char>(c)) * kPrime;
    }
}

void SessionTrace::endStep() {
    m_steps.push_back(m_digest);
    m_digest = kOffset;
}

}  // namespace pxfuzz
