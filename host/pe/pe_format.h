// The parts of the PE/COFF file format a 32-bit image loader reads, as offsets and
// constants, and a bounds-checked reader over the raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pxhost::pe {

// DOS header
constexpr uint16_t kDosMagic = 0x5A4D;  // "MZ"
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kDosNewHeaderOffset = 0x3C;  // e_lfanew

// NT headers
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr size_t kFileHeaderOffset = 4;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kFileMachine = 0;
constexpr size_t kFileNumberOfSections = 2;
constexpr size_t kFileSizeOfOptionalHeader = 16;
constexpr size_t kFileCharacteristics = 18;
constexpr size_t kFilePointerToSymbolTable = 8;
constexpr size_t kFileNumberOfSymbols = 12;
constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kCharacteristicRelocsStripped = 0x0001;

// Optional header (PE32)
constexpr uint16_t kOptionalMagicPe32 = 0x010B;
constexpr uint16_t kOptionalMagicPe32Plus = 0x020B;
constexpr size_t kOptMagic = 0;
constexpr size_t kOptAddressOfEntryPoint = 16;
constexpr size_t kOptImageBase = 28;
constexpr size_t kOptSectionAlignment = 32;
constexpr size_t kOptSizeOfImage = 56;
constexpr size_t kOptSizeOfHeaders = 60;
constexpr size_t kOptNumberOfRvaAndSizes = 92;
constexpr size_t kOptDataDirectories = 96;
constexpr size_t kDataDirectorySize = 8;

enum DataDirectory : uint32_t {
    kDirectoryExport = 0,
    kDirectoryImport = 1,
    kDirectoryBaseReloc = 5,
    kDirectoryTls = 9,
};

// Section header
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSectionVirtualSize = 8;
constexpr size_t kSectionVirtualAddress = 12;
constexpr size_t kSectionSizeOfRawData = 16;
constexpr size_t kSectionPointerToRawData = 20;
constexpr size_t kSectionCharacteristics = 36;
constexpr size_t kSectionNameSize = 8;
constexpr uint32_t kSectionMemExecute = 0x20000000;
constexpr uint32_t kSectionMemRead = 0x40000000;
constexpr uint32_t kSectionMemWrite = 0x80000000;

// Base relocation blocks
// The COFF symbol table (kept in a separate debug file when the image is stripped), and the
// string table after it that holds long section and symbol names.
constexpr size_t kSymbolSize = 18;
constexpr size_t kSymbolValue = 8;
constexpr size_t kSymbolSectionNumber = 12;
constexpr size_t kSymbolType = 14;
constexpr size_t kSymbolNumberOfAux = 17;
constexpr uint16_t kSymbolTypeFunction = 0x20;  // derived type "function", base type none
constexpr uint16_t kSymbolDerivedTypeMask = 0x30;

constexpr size_t kRelocBlockHeaderSize = 8;
constexpr uint16_t kRelocTypeAbsolute = 0;
constexpr uint16_t kRelocTypeHighLow = 3;
constexpr unsigned kRelocTypeShift = 12;
constexpr uint16_t kRelocOffsetMask = 0x0FFF;

// Import descriptors
constexpr size_t kImportDescriptorSize = 20;
constexpr size_t kImportLookupTable = 0;
constexpr size_t kImportName = 12;
constexpr size_t kImportAddressTable = 16;
constexpr uint32_t kImportByOrdinal = 0x80000000;
constexpr size_t kImportHintSize = 2;

// Export directory
constexpr size_t kExportNumberOfFunctions = 20;
constexpr size_t kExportNumberOfNames = 24;
constexpr size_t kExportAddressOfFunctions = 28;
constexpr size_t kExportAddressOfNames = 32;
constexpr size_t kExportAddressOfNameOrdinals = 36;

// TLS directory (addresses in it are virtual addresses, not RVAs)
constexpr size_t kTlsStartOfRawData = 0;
constexpr size_t kTlsEndOfRawData = 4;
constexpr size_t kTlsAddressOfIndex = 8;
constexpr size_t kTlsAddressOfCallbacks = 12;
constexpr size_t kTlsSizeOfZeroFill = 16;

// Reasons passed to the entry point and TLS callbacks.
constexpr uint32_t kDllProcessDetach = 0;
constexpr uint32_t kDllProcessAttach = 1;

// Little-endian fields of a byte range, every read checked against its end.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool has(size_t offset, size_t length) const {
        return offset <= m_size && length <= m_size - offset;
    }
    uint16_t u16(size_t offset) const { return read<uint16_t>(offset); }
    uint32_t u32(size_t offset) const { return read<uint32_t>(offset); }
    const uint8_t* at(size_t offset) const { return m_data + offset; }
    size_t size() const { return m_size; }

private:
    template <typename T>
    T read(size_t offset) const {
        T value{};
        if (has(offset, sizeof(T))) {
            std::memcpy(&value, m_data + offset, sizeof(T));
        }
        return value;
    }

    const uint8_t* m_data;
    size_t m_size;
};

}  // namespace pxhost::pe
