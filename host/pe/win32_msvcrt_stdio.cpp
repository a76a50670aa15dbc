// msvcrt: the standard streams and the few stdio functions the libraries use. The
// libraries name a stream by its record in `_iob` (standard error is &_iob[2]); the host
// maps the three standard records to its own streams and fails any other.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "win32_runtime.h"

namespace pxhost::win32 {
namespace {

// The runtime's stream record, of which `_iob` is an array.
struct WinFile {
    char* ptr = nullptr;
    int32_t count = 0;
    char* base = nullptr;
    int32_t flags = 0;
    int32_t file = 0;
    int32_t char_buffer = 0;
    int32_t buffer_size = 0;
    char* temp_name = nullptr;
};
static_assert(sizeof(WinFile) == 32);

constexpr size_t kIobEntries = 20;
constexpr auto kIo = pxrt::CallKind::kIo;
constexpr int kStandardStreams = 3;

WinFile iob[kIobEntries] = {{.file = 0}, {.file = 1}, {.file = 2}};

FILE* streamOf(WinFile* file) {
    if (file >= iob && file < iob + kStandardStreams) {
        FILE* const streams[kStandardStreams] = {stdin, stdout, stderr};
        return streams[file - iob];
    }
    errno = EBADF;
    return nullptr;
}

int msvcrt_fputc(int c, WinFile* file) {
    const WatchedCall watched("fputc", kIo, __builtin_return_address(0), __builtin_dwarf_cfa());
    FILE* stream = streamOf(file);
    return stream != nullptr ? std::fputc(c, stream) : EOF;
}

int msvcrt_fputs(const char* text, WinFile* file) {
    const WatchedCall watched("fputs", kIo, __builtin_return_address(0), __builtin_dwarf_cfa());
    FILE* stream = streamOf(file);
    return stream != nullptr ? std::fputs(text, stream) : EOF;
}

size_t msvcrt_fwrite(const void* data, size_t size, size_t count, WinFile* file) {
    const WatchedCall watched("fwrite", kIo, __builtin_return_address(0), __builtin_dwarf_cfa());
    FILE* stream = streamOf(file);
    return stream != nullptr ? std::fwrite(data, size, count, stream) : 0;
}

// The caller's argument list is a plain pointer to its stack arguments, as the host's is.
int msvcrt_vfprintf(WinFile* file, const char* format, va_list arguments) {
    const WatchedCall watched("vfprintf", kIo, __builtin_return_address(0), __builtin_dwarf_cfa());
    FILE* stream = streamOf(file);
    return stream != nullptr ? std::vfprintf(stream, format, arguments) : -1;
}

int msvcrt_read(int fd, void* buffer, unsigned size) {
    const WatchedCall watched("_read", kIo, __builtin_return_address(0), __builtin_dwarf_cfa());
    return static_cast<int>(read(fd, buffer, size));
}
int msvcrt_close(int fd) {
    const WatchedCall watched("_close", kIo, __builtin_return_address(0), __builtin_dwarf_cfa());
    return close(fd);
}
char* msvcrt_strerror(int code) { return std::strerror(code); }
// The low error numbers the runtime uses are the host's too.
int* msvcrt_errno() { return &errno; }

const Export kTable[] = {
    {"_iob", &iob},
    {"fputc", reinterpret_cast<void*>(&msvcrt_fputc)},
    {"fputs", reinterpret_cast<void*>(&msvcrt_fputs)},
    {"fwrite", reinterpret_cast<void*>(&msvcrt_fwrite)},
    {"vfprintf", reinterpret_cast<void*>(&msvcrt_vfprintf)},
    {"_read", reinterpret_cast<void*>(&msvcrt_read)},
    {"_close", reinterpret_cast<void*>(&msvcrt_close)},
    {"strerror", reinterpret_cast<void*>(&msvcrt_strerror)},
    {"_errno", reinterpret_cast<void*>(&msvcrt_errno)},
};

}  // namespace

extern const std::span<const Export> kMsvcrtStdio{kTable};

}  // namespace pxhost::win32
