#include "runtime_code.h"

#include <string_view>

namespace pxrt {
namespace {

// Functions, by their qualified name's start, that belong to the runtime (with the POSIX
// threads library a Windows file links in for std::mutex and std::thread).
constexpr std::string_view kRuntimePrefixes[] = {
    "operator new", "operator delete", "std::",    "__gnu_cxx::",
    "__cxxabiv1::", "__cxa_",          "pthread_", "__gthread_",
};

// C functions of the runtime, by their whole name.
constexpr std::string_view kRuntimeFunctions[] = {
    "malloc", "calloc", "realloc", "free", "aligned_alloc", "posix_memalign", "memalign",
};

// The function's qualified name: the text before its parameters (or, for a name without
// them, before its offset), after the return type a template function's name starts with.
std::string_view qualifiedName(std::string_view named) {
    size_t depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < named.size(); ++i) {
        const char c = named[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>' && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == '(' || named.substr(i).starts_with("+0x"))) {
            return named.substr(start, i - start);
        } else if (depth == 0 && c == ' ' &&
                   !named.substr(start, i - start).ends_with("operator")) {
            start = i + 1;
        }
    }
    return named;
}

}  // namespace

bool inRuntimeCode(const std::string& named) {
    const std::string_view name = qualifiedName(named);
    for (const std::string_view prefix : kRuntimePrefixes) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    for (const std::string_view function : kRuntimeFunctions) {
        if (name == function) {
            return true;
        }
    }
    return false;
}

}  // namespace pxrt
