// Imports the host does not provide: each is bound to a small generated function that
// passes the import's name to reportMissing, which hands the message naming it to the
// program's handler (by default: standard error, then abort). A library that depends on
// something this host lacks stops loudly at its first call of it, not at load.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "win32_runtime.h"

namespace pxhost::win32 {
namespace {

// push imm32 (the name); mov eax, imm32 (reportMissing); call eax
constexpr uint8_t kPushImm32 = 0x68;
constexpr uint8_t kMovEaxImm32 = 0xB8;
constexpr uint8_t kCallEax[] = {0xFF, 0xD0};
constexpr size_t kThunkSize = 1 + 4 + 1 + 4 + sizeof kCallEax;

void printMissing(const char* message) { std::fprintf(stderr, "pxhost: %s\n", message); }

MissingImportHandler current_handler = &printMissing;

[[noreturn]] void reportMissing(const char* import) {
    const std::string message = std::string("uses ") + import + kMissingImportEnd;
    current_handler(message.c_str());
    std::abort();
}

class ThunkPages {
public:
    void* make(const char* import) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        if (m_page == nullptr || m_used + kThunkSize > page) {
            void* memory =
                mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED) {
                reportMissing(import);
            }
            m_page = static_cast<uint8_t*>(memory);
            m_used = 0;
        }
        mprotect(m_page, page, PROT_READ | PROT_WRITE);
        uint8_t* thunk = m_page + m_used;
        const uint32_t name = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(import));
        const uint32_t target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&reportMissing));
        thunk[0] = kPushImm32;
        std::memcpy(thunk + 1, &name, 4);
        thunk[5] = kMovEaxImm32;
        std::memcpy(thunk + 6, &target, 4);
        std::memcpy(thunk + 10, kCallEax, sizeof kCallEax);
        mprotect(m_page, page, PROT_READ | PROT_EXEC);
        m_used += kThunkSize;
        return thunk;
    }

private:
    uint8_t* m_page = nullptr;
    size_t m_used = 0;
};

}  // namespace

void setMissingImportHandler(MissingImportHandler missing) { current_handler = missing; }

void* missingImport(const std::string& dll, const std::string& name) {
    // The thunks point at these texts, which outlive every image: never freed.
    static auto* names = new std::deque<std::string>;
    static ThunkPages pages;
    names->push_back(dll + "!" + name);
    return pages.make(names->back().c_str());
}

}  // namespace pxhost::win32
