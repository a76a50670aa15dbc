// Definitions of the C library's and the C++ runtime's functions an audio callback must not
// call, in the program itself, so that every library it loads (a plug-in, the C++ runtime)
// binds them here first. Each counts itself into the calling thread's watch, then does what
// the library's own does. Linked only into programs that watch (pxhost).
//
// A sanitizer's runtime owns the allocator: under GCC's sanitizers (shared runtimes, loaded
// ahead of the C library) allocations are counted through the runtime's allocation hooks,
// and the other functions here forward to its interceptors. Clang links its runtimes into
// the program itself, where these definitions would replace its interceptors: there the
// interposer is left out, and pxrt::interposed() says so.
#include "realtime_watch.h"

#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define PX_RT_LEFT_OUT 1
#endif
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PX_RT_ALLOCATION_HOOKS 1
#endif

#ifndef PX_RT_LEFT_OUT

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

using pxrt::CallKind;

namespace {

// The next definition of `name` after this program's: the C library's. Looked up once, on
// the first call; what the lookup itself calls is not the caller's.
template <typename Function>
Function next(const char* name) {
    const pxrt::Paused paused;
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Counts the call, then calls the C library's function of the same name.
#define PX_RT_FORWARD(kind, name, ...)                       \
    pxrt::count(#name, kind, __builtin_return_address(0));   \
    static const auto real = next<decltype(&::name)>(#name); \
    return real(__VA_ARGS__)

}  // namespace

#ifdef PX_RT_ALLOCATION_HOOKS

// The runtime's hooks on its allocator (GCC installs no header declaring them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void* block, size_t size),
    void (*free_hook)(const volatile void* block));

namespace {

// A hook is called deep inside the runtime's allocator: no caller of the module's to name.
void onMalloc(const volatile void*, size_t) {
    pxrt::count("malloc", CallKind::kAllocation, nullptr);
}
void onFree(const volatile void* block) {
    if (block != nullptr) {
        pxrt::count("free", CallKind::kAllocation, nullptr);
    }
}

[[gnu::constructor]] void installHooks() {
    __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
}

}  // namespace

#else

// The C library's allocator under its other names: forwarding there needs no lookup.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// `caller`: the return address of the operator that allocates for it.
void* allocate(const char* name, size_t size, const void* caller) {
    pxrt::count(name, CallKind::kAllocation, caller);
    return __libc_malloc(size != 0 ? size : 1);
}

void* allocateOrThrow(const char* name, size_t size, const void* caller) {
    void* block = allocate(name, size, caller);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void release(const char* name, void* block, const void* caller) {
    if (block != nullptr) {
        pxrt::count(name, CallKind::kAllocation, caller);
    }
    __libc_free(block);
}

}  // namespace

extern "C" {

// ---- Allocation -----------------------------------------------------------------
void* malloc(size_t size) noexcept {
    pxrt::count("malloc", CallKind::kAllocation, __builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    pxrt::count("calloc", CallKind::kAllocation, __builtin_return_address(0));
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) noexcept {
    pxrt::count("realloc", CallKind::kAllocation, __builtin_return_address(0));
    return __libc_realloc(block, size);
}
void free(void* block) noexcept {
    if (block != nullptr) {
        pxrt::count("free", CallKind::kAllocation, __builtin_return_address(0));
    }
    __libc_free(block);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    pxrt::count("aligned_alloc", CallKind::kAllocation, __builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
    PX_RT_FORWARD(CallKind::kAllocation, posix_memalign, block, alignment, size);
}

}  // extern "C"

// ---- The C++ runtime's allocation ----------------------------------------------------
void* operator new(size_t size) {
    return allocateOrThrow("operator new", size, __builtin_return_address(0));
}
void* operator new[](size_t size) {
    return allocateOrThrow("operator new[]", size, __builtin_return_address(0));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return allocate("operator new", size, __builtin_return_address(0));
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return allocate("operator new[]", size, __builtin_return_address(0));
}
void operator delete(void* block) noexcept {
    release("operator delete", block, __builtin_return_address(0));
}
void operator delete[](void* block) noexcept {
    release("operator delete[]", block, __builtin_return_address(0));
}
void operator delete(void* block, size_t) noexcept {
    release("operator delete", block, __builtin_return_address(0));
}
void operator delete[](void* block, size_t) noexcept {
    release("operator delete[]", block, __builtin_return_address(0));
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release("operator delete", block, __builtin_return_address(0));
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release("operator delete[]", block, __builtin_return_address(0));
}

#endif  // PX_RT_ALLOCATION_HOOKS

extern "C" {

// ---- Locks and waits --------------------------------------------------------------
int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
    PX_RT_FORWARD(CallKind::kLock, pthread_mutex_lock, mutex);
}
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    PX_RT_FORWARD(CallKind::kLock, pthread_cond_wait, condition, mutex);
}
int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex,
                           const struct timespec* until) {
    PX_RT_FORWARD(CallKind::kLock, pthread_cond_timedwait, condition, mutex, until);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept {
    PX_RT_FORWARD(CallKind::kLock, pthread_rwlock_rdlock, lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept {
    PX_RT_FORWARD(CallKind::kLock, pthread_rwlock_wrlock, lock);
}
int sem_wait(sem_t* semaphore) { PX_RT_FORWARD(CallKind::kLock, sem_wait, semaphore); }

// ---- Sleeps -----------------------------------------------------------------------
int nanosleep(const struct timespec* duration, struct timespec* left) {
    PX_RT_FORWARD(CallKind::kSleep, nanosleep, duration, left);
}
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* until,
                    struct timespec* left) {
    PX_RT_FORWARD(CallKind::kSleep, clock_nanosleep, clock, flags, until, left);
}
int usleep(useconds_t microseconds) { PX_RT_FORWARD(CallKind::kSleep, usleep, microseconds); }
unsigned int sleep(unsigned int seconds) { PX_RT_FORWARD(CallKind::kSleep, sleep, seconds); }

// ---- File and console I/O ---------------------------------------------------------
ssize_t write(int fd, const void* data, size_t size) {
    PX_RT_FORWARD(CallKind::kIo, write, fd, data, size);
}
ssize_t read(int fd, void* data, size_t size) {
    PX_RT_FORWARD(CallKind::kIo, read, fd, data, size);
}
FILE* fopen(const char* path, const char* mode) { PX_RT_FORWARD(CallKind::kIo, fopen, path, mode); }
int fclose(FILE* stream) { PX_RT_FORWARD(CallKind::kIo, fclose, stream); }
size_t fread(void* data, size_t size, size_t count, FILE* stream) {
    PX_RT_FORWARD(CallKind::kIo, fread, data, size, count, stream);
}
size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    PX_RT_FORWARD(CallKind::kIo, fwrite, data, size, count, stream);
}
int fputs(const char* text, FILE* stream) { PX_RT_FORWARD(CallKind::kIo, fputs, text, stream); }
int puts(const char* text) { PX_RT_FORWARD(CallKind::kIo, puts, text); }
int fputc(int c, FILE* stream) { PX_RT_FORWARD(CallKind::kIo, fputc, c, stream); }
int putc(int c, FILE* stream) { PX_RT_FORWARD(CallKind::kIo, putc, c, stream); }
int putchar(int c) { PX_RT_FORWARD(CallKind::kIo, putchar, c); }
int fflush(FILE* stream) { PX_RT_FORWARD(CallKind::kIo, fflush, stream); }
int vfprintf(FILE* stream, const char* format, va_list arguments) {
    PX_RT_FORWARD(CallKind::kIo, vfprintf, stream, format, arguments);
}
int vprintf(const char* format, va_list arguments) {
    PX_RT_FORWARD(CallKind::kIo, vprintf, format, arguments);
}
int fprintf(FILE* stream, const char* format, ...) {
    pxrt::count("fprintf", CallKind::kIo, __builtin_return_address(0));
    const pxrt::Paused paused;
    va_list arguments;
    va_start(arguments, format);
    const int written = vfprintf(stream, format, arguments);
    va_end(arguments);
    return written;
}
int printf(const char* format, ...) {
    pxrt::count("printf", CallKind::kIo, __builtin_return_address(0));
    const pxrt::Paused paused;
    va_list arguments;
    va_start(arguments, format);
    const int written = vprintf(format, arguments);
    va_end(arguments);
    return written;
}

// ---- The checking variants a build with _FORTIFY_SOURCE calls instead -------------
ssize_t __read_chk(int fd, void* data, size_t size, size_t capacity) {
    PX_RT_FORWARD(CallKind::kIo, __read_chk, fd, data, size, capacity);
}
size_t __fread_chk(void* data, size_t capacity, size_t size, size_t count, FILE* stream) {
    PX_RT_FORWARD(CallKind::kIo, __fread_chk, data, capacity, size, count, stream);
}
int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list arguments) {
    PX_RT_FORWARD(CallKind::kIo, __vfprintf_chk, stream, flag, format, arguments);
}
int __vprintf_chk(int flag, const char* format, va_list arguments) {
    PX_RT_FORWARD(CallKind::kIo, __vprintf_chk, flag, format, arguments);
}
int __fprintf_chk(FILE* stream, int flag, const char* format, ...) {
    pxrt::count("__fprintf_chk", CallKind::kIo, __builtin_return_address(0));
    const pxrt::Paused paused;
    va_list arguments;
    va_start(arguments, format);
    const int written = __vfprintf_chk(stream, flag, format, arguments);
    va_end(arguments);
    return written;
}
int __printf_chk(int flag, const char* format, ...) {
    pxrt::count("__printf_chk", CallKind::kIo, __builtin_return_address(0));
    const pxrt::Paused paused;
    va_list arguments;
    va_start(arguments, format);
    const int written = __vprintf_chk(flag, format, arguments);
    va_end(arguments);
    return written;
}

}  // extern "C"

#endif  // PX_RT_LEFT_OUT
