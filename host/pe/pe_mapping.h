// The memory of a PE32 image: reserved in one piece, filled from the file section by
// section, and finally given each section's own protection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pe_format.h"
#include "pe_headers.h"

namespace pxhost::pe {

class MappedImage {
public:
    // Maps the headers and sections of `file` writable, at the preferred base when that is
    // free; null with `error` set when no memory is left.
    static std::unique_ptr<MappedImage> map(Bytes file, const Headers& headers, std::string* error);
    ~MappedImage();
    MappedImage(const MappedImage&) = delete;
    MappedImage& operator=(const MappedImage&) = delete;

    uint8_t* base() const { return m_base; }
    uint32_t address() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_base)); }
    Bytes bytes() const { return Bytes(m_base, m_size); }

    // Gives each page the protections of the sections on it (headers read-only, pages no
    // section covers inaccessible), so a write to read-only data faults as on Windows.
    bool protect(const Headers& headers, std::string* error) const;

private:
    MappedImage(uint8_t* base, size_t size) : m_base(base), m_size(size) {}

    uint8_t* m_base;
    size_t m_size;
};

}  // namespace pxhost::pe
