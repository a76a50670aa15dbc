// KERNEL32: conversions between multibyte and wide (16-bit) text. The host's code pages
// are single-byte and hold ASCII only: other characters are reported as untranslatable
// rather than guessed.
#include <cstddef>

#include "win32_runtime.h"

namespace pxhost::win32 {
namespace {

constexpr unsigned kAsciiLimit = 0x80;

template <typename From, typename To>
int32_t convert(const From* source, int32_t source_length, To* target, int32_t target_length) {
    if (source == nullptr || source_length == 0 || target_length < 0) {
        setLastError(kErrorInvalidParameter);
        return 0;
    }
    size_t length = 0;
    if (source_length < 0) {  // up to and with the terminating NUL
        while (source[length] != 0) {
            ++length;
        }
        ++length;
    } else {
        length = static_cast<size_t>(source_length);
    }
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned>(source[i]) >= kAsciiLimit) {
            setLastError(kErrorNoUnicodeTranslation);
            return 0;
        }
    }
    if (target_length == 0) {  // the caller asks for the size only
        return static_cast<int32_t>(length);
    }
    if (length > static_cast<size_t>(target_length)) {
        setLastError(kErrorInsufficientBuffer);
        return 0;
    }
    for (size_t i = 0; i < length; ++i) {
        target[i] = static_cast<To>(source[i]);
    }
    return static_cast<int32_t>(length);
}

PX_WINAPI int32_t MultiByteToWideChar(uint32_t /*code_page*/, uint32_t /*flags*/,
                                      const char* source, int32_t source_length, uint16_t* target,
                                      int32_t target_length) {
    return convert(reinterpret_cast<const unsigned char*>(source), source_length, target,
                   target_length);
}

PX_WINAPI int32_t WideCharToMultiByte(uint32_t /*code_page*/, uint32_t /*flags*/,
                                      const uint16_t* source, int32_t source_length, char* target,
                                      int32_t target_length, const char* /*default_char*/,
                                      Bool* used_default) {
    if (used_default != nullptr) {
        *used_default = kFalse;
    }
    return convert(source, source_length, target, target_length);
}

PX_WINAPI Bool IsDBCSLeadByteEx(uint32_t /*code_page*/, uint8_t /*byte*/) { return kFalse; }

const Export kTable[] = {
    {"MultiByteToWideChar", reinterpret_cast<void*>(&MultiByteToWideChar)},
    {"WideCharToMultiByte", reinterpret_cast<void*>(&WideCharToMultiByte)},
    {"IsDBCSLeadByteEx", reinterpret_cast<void*>(&IsDBCSLeadByteEx)},
};

}  // namespace

extern const std::span<const Export> kKernel32Text{kTable};

}  // namespace pxhost::win32
