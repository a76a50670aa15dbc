/*
 * Gives an image its thread-local data on the calling thread. setUp checks the TLS directory,
 * claims a free index, builds the data block, and publishes it in the thread block and the index
 * in the image. The callbacks read their list from the image afterwards, and the destructor gives
 * the index back. The directory holds absolute addresses, so relocations must be applied before
 * setUp, and setUp must run before callCallbacks.
 */
#include "pe_tls.h"

#include <array>
#include <cstring>

#include "win32_thread_block.h"

namespace pxhost::pe {
namespace {

constexpr size_t kModuleTlsIndices = 64;
// Shared by all images in the process; a true entry belongs to one ImageTls until its destructor
// runs.
std::array<bool, kModuleTlsIndices> index_used{};

using TlsCallback = void(__attribute__((stdcall)) *)(void* image, uint32_t reason, void* reserved);

}  // namespace

bool ImageTls::setUp(const MappedImage& image, const Headers& headers, std::string* error) {
    const Directory directory = headers.directories[kDirectoryTls];
    if (directory.size == 0) {
        return true;
    }
    const Bytes bytes = image.bytes();
    const uint32_t base = image.address();
    // The zero-fill size is the last field read, so this one check covers the earlier fields too.
    if (!bytes.has(directory.rva, kTlsSizeOfZeroFill + 4)) {
        *error = "the TLS directory lies outside the image";
        return false;
    }
    const uint32_t start = bytes.u32(directory.rva + kTlsStartOfRawData);
    const uint32_t end = bytes.u32(directory.rva + kTlsEndOfRawData);
    const uint32_t index_address = bytes.u32(directory.rva + kTlsAddressOfIndex);
    const uint32_t zero_fill = bytes.u32(directory.rva + kTlsSizeOfZeroFill);
    m_callbacks = bytes.u32(directory.rva + kTlsAddressOfCallbacks);
    // Subtracting the base turns addresses into image offsets. An address below the base wraps to
    // a huge offset and is refused. A start or callback list of 0 means none, but the index
    // address is required.
    if (end < start || (start != 0 && !bytes.has(start - base, end - start)) ||
        !bytes.has(index_address - base, sizeof(uint32_t)) ||
        (m_callbacks != 0 && !bytes.has(m_callbacks - base, sizeof(uint32_t)))) {
        *error = "the TLS directory points outside the image";
        return false;
    }
    for (size_t i = 0; i < kModuleTlsIndices && m_index < 0; ++i) {
        if (!index_used[i]) {
            index_used[i] = true;
            m_index = static_cast<int32_t>(i);
        }
    }
    if (m_index < 0) {
        *error = "no TLS index is left for the image";
        return false;
    }
    // The template is followed by zeros: 0x10 template bytes with a zero fill of 0x20 make a block
    // of 0x30.
    m_block.assign(size_t{end - start} + zero_fill, 0);
    if (end > start) {
        std::memcpy(m_block.data(), image.base() + (start - base), end - start);
    }
    // The thread block keeps a bare pointer into m_block, so the vector must not be resized while
    // the index is held.
    win32::threadBlock().module_tls[m_index] = m_block.data();
    std::memcpy(image.base() + (index_address - base), &m_index, sizeof m_index);
    return true;
}

void ImageTls::callCallbacks(const MappedImage& image, uint32_t reason) const {
    const Bytes bytes = image.bytes();
    for (uint32_t entry = m_callbacks; entry != 0; entry += sizeof(uint32_t)) {
        const uint32_t offset = entry - image.address();
        if (!bytes.has(offset, sizeof(uint32_t)) || bytes.u32(offset) == 0) {
            return;
        }
        const auto callback = reinterpret_cast<TlsCallback>(uintptr_t{bytes.u32(offset)});
        callback(image.base(), reason, nullptr);
    }
}

ImageTls::~ImageTls() {
    if (m_index >= 0) {
        // The slot is cleared before its index is offered again, so no pointer to the dying block
        // stays in this thread's table.
        win32::threadBlock().module_tls[m_index] = nullptr;
        index_used[m_index] = false;
    }
}

}  // namespace pxhost::pe
