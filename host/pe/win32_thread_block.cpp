/*
 * Builds a thread's information block on first use and makes the fs register select it. The block
 * and the fact that fs is set are remembered per thread, so repeated calls are cheap and each
 * thread that runs image code has to install its own.
 */
#include "win32_thread_block.h"

#include <asm/ldt.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace pxhost::win32 {
namespace {

constexpr uint32_t kEndOfHandlerChain = 0xFFFFFFFF;
constexpr size_t kModuleTlsCount = 64;
constexpr int kNewEntry = -1;  // set_thread_area picks a free entry
constexpr unsigned kSelectorShift = 3;
constexpr unsigned kUserPrivilege = 3;

struct ProcessBlock {
    uint8_t zeros[0x1000];
};
// One zeroed block shared by all threads.
ProcessBlock process_block{};

uint32_t address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

ThreadBlock* makeBlock() {
    // Anonymous pages arrive zeroed, so the last error, the TLS slots and the reserved fields need
    // no setting below.
    void* memory = mmap(nullptr, sizeof(ThreadBlock), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return nullptr;
    }
    auto* block = static_cast<ThreadBlock*>(memory);
    block->exception_list = kEndOfHandlerChain;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* low = nullptr;
        size_t size = 0;
        pthread_attr_getstack(&attributes, &low, &size);
        block->stack_limit = address(low);
        // The stack grows downwards, so its base is the end of the range: low 0xB0000000 with size
        // 0x800000 gives 0xB0800000. If the query fails, both bounds stay 0.
        block->stack_base = address(static_cast<uint8_t*>(low) + size);
        pthread_attr_destroy(&attributes);
    }
    block->self = address(block);
    block->process_id = static_cast<uint32_t>(getpid());
    block->thread_id = static_cast<uint32_t>(syscall(SYS_gettid));
    static thread_local void* module_tls[kModuleTlsCount] = {};
    block->module_tls = module_tls;
    block->process_block = &process_block;
    return block;
}

thread_local ThreadBlock* this_thread_block = nullptr;
thread_local bool fs_installed = false;

}  // namespace

ThreadBlock& threadBlock() {
    if (this_thread_block == nullptr) {
        this_thread_block = makeBlock();
        if (this_thread_block == nullptr) {
            std::abort();
        }
    }
    return *this_thread_block;
}

bool installThreadBlock(std::string* error) {
    if (fs_installed) {
        return true;
    }
    ThreadBlock& block = threadBlock();
    user_desc segment{};
    segment.entry_number = static_cast<unsigned>(kNewEntry);
    segment.base_addr = address(&block);
    // The limit is the last valid offset in bytes, one less than the size: with 4-byte pointers
    // the block is 0xF10 long and the limit 0xF0F.
    segment.limit = sizeof(ThreadBlock) - 1;
    segment.seg_32bit = 1;
    segment.useable = 1;
    if (syscall(SYS_set_thread_area, &segment) != 0) {
        *error = std::string("cannot give fs a thread information block: ") + std::strerror(errno);
        return false;
    }
    // The system call has written the entry it chose into the descriptor. Entry 12, for example,
    // gives 12 * 8 + 3 = 0x63.
    const uint16_t selector =
        static_cast<uint16_t>((segment.entry_number << kSelectorShift) | kUserPrivilege);
    asm volatile("movw %w0, %%fs" : : "q"(selector));
    // Set only after success, so a refused call is tried again next time.
    fs_installed = true;
    return true;
}

}  // namespace pxhost::win32
