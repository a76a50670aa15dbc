// The thread information block the Windows runtime code reaches through the `fs` segment
// register: a minimal one per thread, holding what the loaded libraries read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pxhost::win32 {

constexpr uint32_t kTlsSlotCount = 64;

struct ThreadBlock {
    uint32_t exception_list;  // 0x00: end of the (empty) handler chain
    uint32_t stack_base;      // 0x04: highest address of the stack
    uint32_t stack_limit;     // 0x08: lowest address of the stack
    uint32_t reserved_0c[3];
    uint32_t self;  // 0x18: the block's own address, read as fs:[0x18]
    uint32_t reserved_1c;
    uint32_t process_id;  // 0x20
    uint32_t thread_id;   // 0x24
    uint32_t reserved_28;
    void** module_tls;    // 0x2C: per-module TLS blocks, by TLS index
    void* process_block;  // 0x30
    uint32_t last_error;  // 0x34
    uint8_t reserved_38[0xE10 - 0x38];
    void* tls_slots[kTlsSlotCount];  // 0xE10: TlsAlloc's slots
};
static_assert(offsetof(ThreadBlock, self) == 0x18);
static_assert(offsetof(ThreadBlock, module_tls) == 0x2C);
static_assert(offsetof(ThreadBlock, last_error) == 0x34);
static_assert(offsetof(ThreadBlock, tls_slots) == 0xE10);

// Points the calling thread's `fs` at its block, made on the first call in each thread;
// false with `error` set when the system refuses a segment.
bool installThreadBlock(std::string* error);

// The calling thread's block (made if needed; a thread without one cannot run image code).
ThreadBlock& threadBlock();

}  // namespace pxhost::win32
