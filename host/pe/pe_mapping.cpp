/*
 * Reserves memory for an image, lays out its headers and sections as they sit at run time, and
 * later gives the pages their protections. Mapping leaves everything writable so that relocation
 * and import binding can patch it; protecting is a separate, later call. Both rely on headers that
 * have passed the header checks, since the copies and page indexes are not checked here.
 */
#include "pe_mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pxhost::pe {
namespace {

size_t pageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// Multiples stay as they are: with 0x1000 pages, 0x1234 gives 0x2000 and 0x2000 stays 0x2000.
size_t roundUp(size_t value, size_t page) { return (value + page - 1) / page * page; }

int protectionOf(uint32_t characteristics) {
    int prot = PROT_NONE;
    if (characteristics & kSectionMemRead) prot |= PROT_READ;
    if (characteristics & kSectionMemWrite) prot |= PROT_WRITE;
    if (characteristics & kSectionMemExecute) prot |= PROT_EXEC;
    return prot;
}

}  // namespace

std::unique_ptr<MappedImage> MappedImage::map(Bytes file, const Headers& headers,
                                              std::string* error) {
    const size_t size = roundUp(headers.size_of_image, pageSize());
    void* hint = reinterpret_cast<void*>(uintptr_t{headers.image_base});
    // The preferred base is only a hint; the kernel may place the image elsewhere, so code must
    // use the real base. Anonymous memory starts as zeros, which supplies the part of a section
    // that has no file data.
    void* memory = mmap(hint, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        *error = std::string("cannot reserve memory for the image: ") + std::strerror(errno);
        return nullptr;
    }
    // From here the object owns the memory and unmaps it on every way out.
    std::unique_ptr<MappedImage> image(new MappedImage(static_cast<uint8_t*>(memory), size));
    std::memcpy(image->m_base, file.at(0), headers.size_of_headers);
    for (const Section& s : headers.sections) {
        // With raw 0x200 and virtual 0x1000, 0x200 bytes are copied and the other 0xE00 stay zero;
        // raw padding beyond the virtual size is left out.
        const size_t copied = std::min(s.raw_size, s.virtual_size);
        if (copied != 0) {
            std::memcpy(image->m_base + s.virtual_address, file.at(s.raw_offset), copied);
        }
    }
    return image;
}

MappedImage::~MappedImage() { munmap(m_base, m_size); }

bool MappedImage::protect(const Headers& headers, std::string* error) const {
    const size_t page = pageSize();
    // Pages that neither the headers nor a section cover stay without access.
    std::vector<int> pages(m_size / page, PROT_NONE);
    std::fill_n(pages.begin(), roundUp(headers.size_of_headers, page) / page, PROT_READ);
    for (const Section& s : headers.sections) {
        const size_t first = s.virtual_address / page;
        const size_t last = roundUp(size_t{s.virtual_address} + s.virtual_size, page) / page;
        for (size_t p = first; p < last; ++p) {
            // Sections can share a page, which then gets the rights of both; assigning instead
            // would take away what the earlier section needs.
            pages[p] |= protectionOf(s.characteristics);
        }
    }
    // Neighbouring pages with equal rights are changed in one call: read, read-execute,
    // read-execute, none takes three calls.
    for (size_t p = 0; p < pages.size();) {
        size_t run = p + 1;
        while (run < pages.size() && pages[run] == pages[p]) {
            ++run;
        }
        if (mprotect(m_base + p * page, (run - p) * page, pages[p]) != 0) {
            *error = std::string("cannot protect the image's pages: ") + std::strerror(errno);
            return false;
        }
        p = run;
    }
    return true;
}

}  // namespace pxhost::pe
