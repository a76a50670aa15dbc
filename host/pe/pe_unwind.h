// The call frame information a Windows image built by GCC carries in its .eh_frame section
// (DWARF's), read for one thing: how far above the stack pointer a function's return
// address lies at a given instruction, which is what a walk up the stack needs in code
// that keeps no frame pointer. Reads only the bytes given, allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pxhost::pe {

// Whether `bytes` start as an .eh_frame section does: with a common information entry.
bool looksLikeFrameInfo(const uint8_t* bytes, size_t size);

// The distance from the stack pointer to the frame's canonical address (the stack pointer
// before the call that made the frame; the return address lies just below it) at the
// instruction `pc`, by the frame information `frames` (of `size` bytes, mapped at its
// address); nothing when no entry covers `pc`, or the frame is not addressed from the stack
// pointer there (a frame pointer, an expression).
std::optional<uint32_t> frameSizeAt(const uint8_t* frames, size_t size, uintptr_t pc);

}  // namespace pxhost::pe
