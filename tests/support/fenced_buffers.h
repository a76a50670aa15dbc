// Buffers of one page each, every one between two pages that cannot be touched: a routine
// that reads or writes a sample before or after a stretch at either end of a buffer faults.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace pxtest {

class FencedBuffers {
public:
    explicit FencedBuffers(size_t buffers)
        : m_buffers(buffers), m_page(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
        m_region = mmap(nullptr, regionSize(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_region == MAP_FAILED) {
            m_region = nullptr;
            return;
        }
        for (size_t k = 0; k < m_buffers; ++k) {
            mprotect(buffer(k), m_page, PROT_READ | PROT_WRITE);
        }
    }
    ~FencedBuffers() {
        if (m_region != nullptr) {
            munmap(m_region, regionSize());
        }
    }
    FencedBuffers(const FencedBuffers&) = delete;
    FencedBuffers& operator=(const FencedBuffers&) = delete;

    bool valid() const { return m_region != nullptr; }
    int32_t samples() const { return static_cast<int32_t>(m_page / sizeof(float)); }
    float* buffer(size_t k) const {
        return reinterpret_cast<float*>(static_cast<char*>(m_region) + (2 * k + 1) * m_page);
    }

private:
    size_t regionSize() const { return (2 * m_buffers + 1) * m_page; }

    size_t m_buffers;
    size_t m_page;
    void* m_region = nullptr;
};

}  // namespace pxtest
