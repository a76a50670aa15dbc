// Names a code address for a finding: the function it lies in and the offset into it, and
// the file, as "Gain::process(int, int)+0x2c in gain.so".
#pragma once

#include <optional>
#include <string>

namespace pxrt {

// Names addresses in code the dynamic loader does not know of (a Windows file the host
// mapped itself); nothing for an address outside such code.
using CodeNamer = std::optional<std::string> (*)(const void* address);

// Adds a namer, asked before the dynamic loader. Called once per kind of code, at start-up.
void addCodeNamer(CodeNamer namer);

// The function holding `address` (a return address: the call just before it), by the
// file's symbol table, else by its exported symbols, else as an offset into the file;
// nothing when no loaded file holds it. Reads files: never call it from a watched stretch.
std::optional<std::string> nameCode(const void* address);

// A symbol's name as C++ writes it, or the name itself when it is no C++ name.
std::string demangled(const std::string& name);

}  // namespace pxrt
