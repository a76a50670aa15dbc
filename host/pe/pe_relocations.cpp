/*
 * Patches a mapped image in place so that the absolute addresses stored in it fit the place where
 * it really lies. The walk goes block by block through the relocation table and entry by entry
 * through each block. Patches are applied as entries are met, so a failure can leave the image
 * partly moved. The pages must still be writable, so this comes before MappedImage::protect, and a
 * second run would add the distance twice.
 */
#include "pe_relocations.h"

#include <cstring>

namespace pxhost::pe {

bool applyRelocations(const MappedImage& image, const Headers& headers, std::string* error) {
    // Unsigned on purpose, so a move downwards wraps: preferred 0x400000 and actual 0x300000 give
    // 0xFFF00000, and adding that to 0x401000 yields 0x301000.
    const uint32_t delta = image.address() - headers.image_base;
    if (delta == 0) {
        return true;
    }
    const Directory table = headers.directories[kDirectoryBaseReloc];
    if (table.size == 0) {
        if (headers.characteristics & kCharacteristicRelocsStripped) {
            *error = "the image has no relocations and its base address is taken";
            return false;
        }
        return true;
    }
    const Bytes bytes = image.bytes();
    if (!bytes.has(table.rva, table.size)) {
        *error = "the relocation table lies outside the image";
        return false;
    }
    size_t block = table.rva;
    const size_t end = size_t{table.rva} + table.size;
    while (block + kRelocBlockHeaderSize <= end) {
        const uint32_t page = bytes.u32(block);
        const uint32_t block_size = bytes.u32(block + 4);
        // A block smaller than its header could keep the walk from advancing. The upper bound is a
        // subtraction, which cannot wrap as block <= end here.
        if (block_size < kRelocBlockHeaderSize || block_size > end - block) {
            *error = "a relocation block has a broken size";
            return false;
        }
        for (size_t entry = block + kRelocBlockHeaderSize; entry + 2 <= block + block_size;
             entry += 2) {
            const uint16_t value = bytes.u16(entry);
            const uint16_t type = value >> kRelocTypeShift;
            const size_t target = size_t{page} + (value & kRelocOffsetMask);
            if (type == kRelocTypeAbsolute) {
                continue;
            }
            if (type != kRelocTypeHighLow) {
                *error = "unsupported relocation type " + std::to_string(type);
                return false;
            }
            if (!bytes.has(target, sizeof(uint32_t))) {
                *error = "a relocation points outside the image";
                return false;
            }
            uint32_t address = 0;
            // Copied bytewise because a target need not be aligned.
            std::memcpy(&address, image.base() + target, sizeof address);
            address += delta;
            std::memcpy(image.base() + target, &address, sizeof address);
        }
        block += block_size;
    }
    return true;
}

}  // namespace pxhost::pe
