// What a fuzz session showed of the plug-in, as one digest per action: the samples in
// every buffer, the values of bound members, the calls the module made back to the host
// and the answers it gave, addresses left out. Two builds of one plug-in (the native
// library and the Windows file) given the same input must give the same digests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pxfuzz {

class SessionTrace {
public:
    void add(uint64_t word);
    void add(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        add(uint64_t{bits});
    }
    void add(const std::string& text);
    // Closes the digest of the current action and starts the next.
    void endStep();
    const std::vector<uint64_t>& steps() const { return m_steps; }

private:
    uint64_t m_digest = kOffset;
    std::vector<uint64_t> m_steps;

    static constexpr uint64_t kOffset = 0xcbf29ce484222325u;  // FNV-1a 64
};

}  // namespace pxfuzz
