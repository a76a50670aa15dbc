// The function symbols of an ELF file as its symbol table (.symtab) lists them: what names
// a code address in a plug-in built with hidden symbols, which the dynamic loader does not
// know by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pxrt {

struct ElfFunction {
    std::string name;  // as the file writes it (mangled)
    uint64_t offset;   // of the address from the function's start
};

// The function whose bytes hold `address` (relative to where the file is loaded, as the
// file's symbol values are for a shared object); nothing when the file cannot be read,
// has no symbol table (stripped) or no function there. Reads the file: never call it
// from a watched stretch.
std::optional<ElfFunction> elfFunctionAt(const std::string& path, uint64_t address);

}  // namespace pxrt
