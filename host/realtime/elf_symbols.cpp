/*
 * Finds the function covering an address by reading the whole ELF file into memory, walking its
 * section headers to a symbol table and scanning the function symbols there. Headers, sections and
 * symbols are copied out through one bounds-checked helper, so a cut-off file gives no record
 * instead of a read past the end. Nothing is kept between calls.
 */
#include "elf_symbols.h"

#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace pxrt {
namespace {

// The bits of st_info that hold a symbol's type, alike in 32-bit and 64-bit files.
constexpr unsigned kSymbolTypeBits = 0xf;

// A record of type T at `at` in the file's bytes, when the bytes hold it whole.
template <typename T>
std::optional<T> recordAt(const std::vector<char>& bytes, uint64_t at) {
    // Testing `at` first keeps the subtraction from wrapping. With 100 bytes and `at` 90, 10
    // remain, so a 16-byte record is refused.
    if (at > bytes.size() || bytes.size() - at < sizeof(T)) {
        return std::nullopt;
    }
    T record;
    // Copied because a file offset need not be aligned for T.
    std::memcpy(&record, bytes.data() + at, sizeof record);
    return record;
}

}  // namespace

std::optional<ElfFunction> elfFunctionAt(const std::string& path, uint64_t address) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    const auto header = recordAt<ElfW(Ehdr)>(bytes, 0);
    // The section size check also turns away files of the other word size, whose headers have
    // another layout. A file that could not be opened left no bytes and stops here too.
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_shentsize != sizeof(ElfW(Shdr))) {
        return std::nullopt;
    }
    const auto section = [&](uint64_t index) {
        return recordAt<ElfW(Shdr)>(bytes, header->e_shoff + index * sizeof(ElfW(Shdr)));
    };
    for (uint64_t s = 0; s < header->e_shnum; ++s) {
        const auto symbols = section(s);
        if (!symbols || symbols->sh_type != SHT_SYMTAB ||
            symbols->sh_entsize != sizeof(ElfW(Sym))) {
            continue;
        }
        // A symbol table's sh_link is the index of the section holding its names.
        const auto names = section(symbols->sh_link);
        if (!names) {
            return std::nullopt;
        }
        for (uint64_t at = 0; at + sizeof(ElfW(Sym)) <= symbols->sh_size; at += sizeof(ElfW(Sym))) {
            const auto symbol = recordAt<ElfW(Sym)>(bytes, symbols->sh_offset + at);
            // A symbol at 0x100 of size 0x40 holds 0x100 to 0x13f; one of size 0 matches nothing.
            // Comparing st_value first keeps the subtraction from wrapping.
            if (!symbol || (symbol->st_info & kSymbolTypeBits) != STT_FUNC ||
                symbol->st_value > address || address - symbol->st_value >= symbol->st_size ||
                symbol->st_name >= names->sh_size) {
                continue;
            }
            const uint64_t name_at = names->sh_offset + symbol->st_name;
            if (name_at >= bytes.size()) {
                return std::nullopt;
            }
            const char* name = bytes.data() + name_at;
            return ElfFunction{std::string(name, strnlen(name, bytes.size() - name_at)),
                               address - symbol->st_value};
        }
    }
    return std::nullopt;
}

}  // namespace pxrt
