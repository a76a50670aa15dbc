// Linked as an object into every Windows plug-in, ahead of the static C++ runtime, so that
// the runtime's own versions of these functions stay out of the library.
//
// The plug-ins catch no exception, and a C++ exception cannot unwind through the host's
// frames, so every exception raised in a plug-in ends in std::terminate and abort(). The
// Windows build is compiled without exceptions, and these versions end the same way at the
// point of failure, with the message the runtime's terminate handler prints on standard
// error (the exception's type name is not demangled). What they keep out: the runtime's
// operator new throws through the whole unwinder, its std::__throw_* helpers share one
// object that builds every standard exception with its strings (and, through them,
// std::random_device), and its terminate handler brings a demangler and a printf of its own.
//
// Every helper of that object is defined here, so that it is never linked: one left out
// would bring the object back, and its duplicates of the others would fail the link.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

[[noreturn]] void endWith(const char* type, const char* what) {
    std::fputs("terminate called after throwing an instance of '", stderr);
    std::fputs(type, stderr);
    std::fputs("'\n  what():  ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

// malloc(0) may answer null; operator new must not.
void* allocate(std::size_t size) noexcept { return std::malloc(size != 0 ? size : 1); }

void* allocateOrEnd(std::size_t size) {
    void* memory = allocate(size);
    if (memory == nullptr) {
        endWith("std::bad_alloc", "std::bad_alloc");
    }
    return memory;
}

}  // namespace

// The plug-ins install no new-handler, so these answer as the standard ones do; the
// runtime's operator delete (free) releases what they give.
void* operator new(std::size_t size) { return allocateOrEnd(size); }
void* operator new[](std::size_t size) { return allocateOrEnd(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }

namespace std {

void __throw_bad_alloc() { endWith("std::bad_alloc", "std::bad_alloc"); }
void __throw_bad_array_new_length() {
    endWith("std::bad_array_new_length", "std::bad_array_new_length");
}
void __throw_bad_cast() { endWith("std::bad_cast", "std::bad_cast"); }
void __throw_bad_exception() { endWith("std::bad_exception", "std::bad_exception"); }
void __throw_bad_typeid() { endWith("std::bad_typeid", "std::bad_typeid"); }
void __throw_domain_error(const char* what) { endWith("std::domain_error", what); }
void __throw_invalid_argument(const char* what) { endWith("std::invalid_argument", what); }
void __throw_length_error(const char* what) { endWith("std::length_error", what); }
void __throw_logic_error(const char* what) { endWith("std::logic_error", what); }
void __throw_out_of_range(const char* what) { endWith("std::out_of_range", what); }
// The message is the unexpanded format: the runtime's formatter is what is left out.
void __throw_out_of_range_fmt(const char* format, ...) { endWith("std::out_of_range", format); }
void __throw_overflow_error(const char* what) { endWith("std::overflow_error", what); }
void __throw_range_error(const char* what) { endWith("std::range_error", what); }
void __throw_runtime_error(const char* what) { endWith("std::runtime_error", what); }
void __throw_underflow_error(const char* what) { endWith("std::underflow_error", what); }

}  // namespace std

namespace __gnu_cxx {

// Reached only from the runtime itself (a recursive static initialisation).
void __verbose_terminate_handler() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) {
        std::fputs("terminate called without an active exception\n", stderr);
        std::abort();
    }
    std::fputs("terminate called after throwing an instance of '", stderr);
    std::fputs(type->name(), stderr);
    std::fputs("'\n", stderr);
    std::abort();
}

}  // namespace __gnu_cxx
