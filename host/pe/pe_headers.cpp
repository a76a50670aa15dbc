/*
 * Checks a PE32 file from the DOS header through the NT and optional headers to the section table,
 * and copies out the fields that loading needs. Each step relies on the one before it, since every
 * header gives the position or size of the next. The mapping code copies by these values without
 * checking them again, so the range checks here are what keep its copies in bounds. On failure the
 * output may be partly filled and must not be used.
 */
#include "pe_headers.h"

#include <algorithm>
#include <cstdio>

namespace pxhost::pe {
namespace {

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

// Returns false so that a check can set the reason and leave in one statement.
bool fail(std::string* error, const std::string& reason) {
    *error = reason;
    return false;
}

// Appends to the section list, so the caller passes headers whose list is still empty.
bool readSections(Bytes file, size_t table, uint16_t count, Headers* headers, std::string* error) {
    if (!file.has(table, size_t{count} * kSectionHeaderSize)) {
        return fail(error, "not a PE32 image: the section table is cut short");
    }
    for (uint16_t i = 0; i < count; ++i) {
        const size_t at = table + size_t{i} * kSectionHeaderSize;
        Section s;
        s.virtual_size = file.u32(at + kSectionVirtualSize);
        s.virtual_address = file.u32(at + kSectionVirtualAddress);
        s.raw_size = file.u32(at + kSectionSizeOfRawData);
        s.raw_offset = file.u32(at + kSectionPointerToRawData);
        s.characteristics = file.u32(at + kSectionCharacteristics);
        // A section may leave its virtual size at 0; its raw size then stands for both, and the
        // checks below work on that value.
        if (s.virtual_size == 0) {
            s.virtual_size = s.raw_size;
        }
        // Summed in 64 bits because 32 would wrap: 0xFFFFF000 + 0x2000 would give 0x1000 and pass
        // as inside the image.
        const uint64_t end = uint64_t{s.virtual_address} + s.virtual_size;
        if (s.virtual_address < headers->size_of_headers || end > headers->size_of_image) {
            return fail(error, "not a PE32 image: section " + std::to_string(i) +
                                   " lies outside the image");
        }
        // Only the bytes that will be copied must be in the file. Raw data is often padded past
        // the virtual size: with raw 0x400 and virtual 0x310, 0x310 bytes are required. A section
        // without raw data may have any file offset.
        if (s.raw_size != 0 && !file.has(s.raw_offset, std::min(s.raw_size, s.virtual_size))) {
            return fail(
                error, "not a PE32 image: section " + std::to_string(i) + " lies outside the file");
        }
        headers->sections.push_back(s);
    }
    return true;
}

}  // namespace

bool readHeaders(Bytes file, Headers* headers, std::string* error) {
    if (!file.has(0, kDosHeaderSize) || file.u16(0) != kDosMagic) {
        return fail(error, "not a PE32 image: no \"MZ\" header");
    }
    const size_t nt = file.u32(kDosNewHeaderOffset);
    if (!file.has(nt, kFileHeaderOffset + kFileHeaderSize) || file.u32(nt) != kPeSignature) {
        return fail(error, "not a PE32 image: no \"PE\" signature");
    }
    const size_t coff = nt + kFileHeaderOffset;
    const uint16_t machine = file.u16(coff + kFileMachine);
    if (machine != kMachineI386) {
        return fail(error, "machine " + hex(machine) + " is not i386 (" + hex(kMachineI386) + ")");
    }
    const size_t optional = coff + kFileHeaderSize;
    const uint16_t optional_size = file.u16(coff + kFileSizeOfOptionalHeader);
    // The fixed fields up to the directories must be present; the directories themselves may be
    // fewer than 16 or none.
    if (!file.has(optional, optional_size) || optional_size < kOptDataDirectories) {
        return fail(error, "not a PE32 image: the optional header is cut short");
    }
    const uint16_t magic = file.u16(optional + kOptMagic);
    if (magic != kOptionalMagicPe32) {
        return fail(error, magic == kOptionalMagicPe32Plus
                               ? "not a PE32 image: it is a 64-bit (PE32+) image"
                               : "not a PE32 image: optional header magic " + hex(magic));
    }
    headers->characteristics = file.u16(coff + kFileCharacteristics);
    headers->entry_point = file.u32(optional + kOptAddressOfEntryPoint);
    headers->image_base = file.u32(optional + kOptImageBase);
    headers->size_of_image = file.u32(optional + kOptSizeOfImage);
    headers->size_of_headers = file.u32(optional + kOptSizeOfHeaders);
    if (headers->size_of_headers > headers->size_of_image ||
        !file.has(0, headers->size_of_headers)) {
        return fail(error, "not a PE32 image: the header size does not fit");
    }
    // An entry point of 0 passes, meaning none. An image size of 0 always fails here, so later
    // code can count on at least one page.
    if (headers->entry_point >= headers->size_of_image) {
        return fail(error, "not a PE32 image: the entry point lies outside the image");
    }
    const size_t listed = file.u32(optional + kOptNumberOfRvaAndSizes);
    // The directory count is limited by what the header claims, what its size has room for and
    // what the array holds. A size of 224 leaves (224 - 96) / 8 = 16 entries, a size of 104 only
    // one. Entries not read stay zero, which users of a directory take as absent.
    const size_t room = (optional_size - kOptDataDirectories) / kDataDirectorySize;
    const size_t count = std::min({listed, room, kDirectoryCount});
    for (size_t i = 0; i < count; ++i) {
        const size_t at = optional + kOptDataDirectories + i * kDataDirectorySize;
        headers->directories[i] = {file.u32(at), file.u32(at + 4)};
    }
    return readSections(file, optional + optional_size, file.u16(coff + kFileNumberOfSections),
                        headers, error);
}

}  // namespace pxhost::pe
