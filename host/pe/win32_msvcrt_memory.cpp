// msvcrt: memory and text functions. Each is a function of the host's own, built to
// realign the stack, so a caller with only 4-byte alignment is served.
#include <cstdlib>
#include <cstring>

#include "win32_runtime.h"

namespace pxhost::win32 {
namespace {

// Serves a loaded library's imports of C memory and text functions by handing nearly all of them
// to the host's own C library. The four heap functions first record the call through a
// WatchedCall, while the text and byte functions forward unrecorded. Callers reach them through
// the name-to-address table at the end, which is published as a span.
constexpr auto kAllocation = pxrt::CallKind::kAllocation;

void* msvcrt_malloc(size_t size) {
    // The return address and frame address are taken here because inside a helper they would
    // describe the helper's caller. The object needs a name: a temporary would end its pause
    // before the allocation below, which could then be counted twice.
    const WatchedCall watched("malloc", kAllocation, __builtin_return_address(0),
                              __builtin_dwarf_cfa());
    return std::malloc(size);
}
void* msvcrt_calloc(size_t count, size_t size) {
    const WatchedCall watched("calloc", kAllocation, __builtin_return_address(0),
                              __builtin_dwarf_cfa());
    return std::calloc(count, size);
}
// Blocks come from the host's heap, as in malloc and calloc, so they can be passed between these
// functions. On failure the result is null and the old block stays valid.
void* msvcrt_realloc(void* block, size_t size) {
    const WatchedCall watched("realloc", kAllocation, __builtin_return_address(0),
                              __builtin_dwarf_cfa());
    return std::realloc(block, size);
}
void msvcrt_free(void* block) {
    // Freeing null does nothing, so it leaves before being counted.
    if (block == nullptr) {
        return;
    }
    const WatchedCall watched("free", kAllocation, __builtin_return_address(0),
                              __builtin_dwarf_cfa());
    std::free(block);
}
const void* msvcrt_memchr(const void* s, int c, size_t n) { return std::memchr(s, c, n); }
int msvcrt_memcmp(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n); }
void* msvcrt_memcpy(void* to, const void* from, size_t n) { return std::memcpy(to, from, n); }
void* msvcrt_memmove(void* to, const void* from, size_t n) { return std::memmove(to, from, n); }
void* msvcrt_memset(void* s, int c, size_t n) { return std::memset(s, c, n); }
const char* msvcrt_strchr(const char* s, int c) { return std::strchr(s, c); }
int msvcrt_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }
int msvcrt_strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }
size_t msvcrt_strlen(const char* s) { return std::strlen(s); }
int msvcrt_atoi(const char* s) { return std::atoi(s); }

// Wide characters are 16 bits on Windows (the host's wchar_t is 32).
size_t msvcrt_wcslen(const uint16_t* s) {
    size_t length = 0;
    while (s[length] != 0) {
        ++length;
    }
    return length;
}

// The casts erase the signatures, so the compiler cannot catch an entry whose parameters differ
// from what the importing library passes.
const Export kTable[] = {
    {"malloc", reinterpret_cast<void*>(&msvcrt_malloc)},
    {"calloc", reinterpret_cast<void*>(&msvcrt_calloc)},
    {"realloc", reinterpret_cast<void*>(&msvcrt_realloc)},
    {"free", reinterpret_cast<void*>(&msvcrt_free)},
    {"memchr", reinterpret_cast<void*>(&msvcrt_memchr)},
    {"memcmp", reinterpret_cast<void*>(&msvcrt_memcmp)},
    {"memcpy", reinterpret_cast<void*>(&msvcrt_memcpy)},
    {"memmove", reinterpret_cast<void*>(&msvcrt_memmove)},
    {"memset", reinterpret_cast<void*>(&msvcrt_memset)},
    {"strchr", reinterpret_cast<void*>(&msvcrt_strchr)},
    {"strcmp", reinterpret_cast<void*>(&msvcrt_strcmp)},
    {"strncmp", reinterpret_cast<void*>(&msvcrt_strncmp)},
    {"strlen", reinterpret_cast<void*>(&msvcrt_strlen)},
    {"atoi", reinterpret_cast<void*>(&msvcrt_atoi)},
    {"wcslen", reinterpret_cast<void*>(&msvcrt_wcslen)},
};

}  // namespace

// The span only views kTable, which therefore needs static storage; its length follows the array.
extern const std::span<const Export> kMsvcrtMemory{kTable};

}  // namespace pxhost::win32
