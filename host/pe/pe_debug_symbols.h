// The functions of a stripped Windows file, from its separate debug file: the one its
// .gnu_debuglink section names (objcopy --only-keep-debug), looked for beside the file, in
// .debug/ beside it, and in debug/ beside its folder (where the kit's release build puts
// it). What names code in a shipped image, whose own bytes carry no symbols.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pxhost::pe {

struct DebugFunction {
    std::string name;  // as the symbol table writes it (mangled, with its leading '_')
    uint32_t offset;   // of the RVA from the function's start
};

// The function at or before `rva` in its section, by the debug file's COFF symbols;
// nothing when the image names no debug file or it cannot be found or read. Reads files.
std::optional<DebugFunction> debugFunctionAt(const std::string& image_path, uint32_t rva);

}  // namespace pxhost::pe
