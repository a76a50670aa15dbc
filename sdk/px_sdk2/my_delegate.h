// Routine holders for processing routines and delayed calls.
//
// The host calls routines as plain C functions taking the module object first,
// so every member routine is reached through a small trampoline generated per
// routine at compile time; a member-function pointer is never cast to a plain
// function pointer. A holder is two words: the routine word (the trampoline)
// and the object adjustment word, which is always 0 here. The trampolines are noexcept:
// nothing unwinds into the host.
#pragma once

#include <cstdint>

#include "px_records.h"

class PXModule_base;

// Raw entry of a member routine without arguments, carried in EV_RUN_DELAYED.
using PXDelayedEntry = void (*)(void* object);

// The class of a member routine, whether or not the routine is declared noexcept.
template <typename Member>
struct px_routine_class;

template <typename Class, typename... Args>
struct px_routine_class<void (Class::*)(Args...)> {
    using type = Class;
};

template <typename Class, typename... Args>
struct px_routine_class<void (Class::*)(Args...) noexcept> {
    using type = Class;
};

// One trampoline per routine; the holder's entry type picks the overload that matches
// the routine's arguments, and only that one is ever instantiated.
template <auto Routine>
struct px_trampoline {
    using Class = typename px_routine_class<decltype(Routine)>::type;

    static void raw(void* object, int32_t start, int32_t count) noexcept {
        (static_cast<Class*>(static_cast<PXModule_base*>(object))->*Routine)(start, count);
    }

    // A virtual routine is resolved through the object at the time of the call.
    static void raw(void* object) noexcept {
        (static_cast<Class*>(static_cast<PXModule_base*>(object))->*Routine)();
    }
};

template <typename Entry>
struct my_delegate {
    Entry m_function = nullptr;
    intptr_t m_adjust = 0;

    constexpr my_delegate() = default;
    constexpr explicit my_delegate(Entry raw_entry) : m_function(raw_entry) {}

    template <auto Routine>
    static constexpr my_delegate of() {
        return my_delegate(static_cast<Entry>(&px_trampoline<Routine>::raw));
    }

    constexpr Entry RawPointer() const { return m_function; }

    friend constexpr bool operator==(const my_delegate&, const my_delegate&) = default;
};

using process_delegate = my_delegate<PXProcessEntry>;
using delayed_delegate = my_delegate<PXDelayedEntry>;

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(process_delegate) == 8);
#endif
