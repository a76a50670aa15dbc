// An image's thread-local storage: its data template copied into a block of this thread,
// the TLS index the image's code uses to find that block, and the TLS callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe_headers.h"
#include "pe_mapping.h"

namespace pxhost::pe {

class ImageTls {
public:
    ImageTls() = default;
    ~ImageTls();
    ImageTls(const ImageTls&) = delete;
    ImageTls& operator=(const ImageTls&) = delete;

    // Reads the TLS directory (an image without one needs nothing); false with `error` set
    // when it points outside the image or every TLS index is taken.
    bool setUp(const MappedImage& image, const Headers& headers, std::string* error);

    // Calls each TLS callback, in order, with `reason`.
    void callCallbacks(const MappedImage& image, uint32_t reason) const;

private:
    int32_t m_index = -1;
    std::vector<uint8_t> m_block;
    uint32_t m_callbacks = 0;  // address of the null-terminated list, 0 when none
};

}  // namespace pxhost::pe
