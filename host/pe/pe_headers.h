// The headers of a PE32 file for i386, read and checked before anything is mapped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pe_format.h"

namespace pxhost::pe {

struct Section {
    uint32_t virtual_address = 0;
    uint32_t virtual_size = 0;
    uint32_t raw_offset = 0;
    uint32_t raw_size = 0;
    uint32_t characteristics = 0;
};

struct Directory {
    uint32_t rva = 0;
    uint32_t size = 0;
};

constexpr size_t kDirectoryCount = 16;

struct Headers {
    uint16_t characteristics = 0;
    uint32_t entry_point = 0;  // RVA, 0 when the image has none
    uint32_t image_base = 0;
    uint32_t size_of_image = 0;
    uint32_t size_of_headers = 0;
    std::array<Directory, kDirectoryCount> directories{};
    std::vector<Section> sections;
};

// Reads the headers of `file`; false with `error` set when it is not a PE32 image for i386
// whose sections lie inside the file and the image.
bool readHeaders(Bytes file, Headers* headers, std::string* error);

}  // namespace pxhost::pe
