// A module's pins in one typed table: each row holds a pin's description and the member
// it binds, and the member's C++ type is checked against the pin's data type when the
// table compiles (a float member behind a DT_BOOL pin would otherwise read 0 in silence).
//
//   bool DSP_x::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
//       static constexpr auto kPins = px_pin_table(
//           px_pin<DT_FSAMPLE, &DSP_x::m_input>({"Input", DR_IN, kPxNoFlags, "0"}),
//           px_pin<DT_FLOAT, &DSP_x::m_points, 2>({"X1", DR_IN, kPxNoFlags, "-60"}),
//           px_pin<DT_TEXT>({"Label", DR_IN, IO_UI_COMMUNICATION}));
//       return px_describe_pin(kPins, *this, index, properties);
//   }
//
// The table lives in a member function so that it may name private members. A member
// written with an index binds that element of an array member.
//
// A table that is a constant expression (static constexpr, as above) is checked when it
// compiles: an empty name, choices that do not parse, a default text that does not read
// for the pin's type (an enum's: none of its choices) or a flag bit the host does not know
// is a compile error, "call to non-constexpr function px_pin_fault::...", whose context
// shows the faulty row. A table built at run time is left to pxhost validate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "PXModule_base.h"
#include "px_choices.h"
#include "px_default_text.h"
#include "px_rules.h"

inline constexpr int32_t kPxNoFlags = 0;

// The described fields of a pin, besides its data type. A field left at zero or null is
// not written: the record keeps what it held.
struct PxPinText {
    const char* name;
    EDirection direction;
    int32_t flags = kPxNoFlags;
    const char* default_text = nullptr;
    const char* type_options = nullptr;
};

// One row of a table: the description and how to find the bound member of a module
// object (null for a pin the module leaves unbound).
struct PxPinRow {
    PxPinText text;
    EPlugDataType datatype;
    void* (*member)(PXModule_base& module) noexcept = nullptr;
};

// Each fault of a row, as a function that is not constexpr: calling one while a table is
// constant-evaluated stops the compilation with its name, and the row in the context.
namespace px_pin_fault {
inline void pin_name_is_empty(const PxPinText&) noexcept {}
inline void pin_choices_do_not_parse(const char* /*name*/, const char* /*choices*/) noexcept {}
inline void pin_default_is_none_of_its_choices(const char* /*name*/,
                                               const char* /*default_text*/) noexcept {}
inline void pin_default_does_not_read_for_its_type(const char* /*name*/,
                                                   const char* /*default_text*/) noexcept {}
inline void pin_has_flag_bits_the_host_does_not_know(const char* /*name*/,
                                                     int32_t /*bits*/) noexcept {}
}  // namespace px_pin_fault

namespace px_pin_detail {

// Checks a row while its table is constant-evaluated; at run time it does nothing.
template <EPlugDataType Type>
constexpr void check_text(const PxPinText& text) {
    if (!std::is_constant_evaluated()) {
        return;
    }
    if (text.name == nullptr || text.name[0] == '\0') {
        px_pin_fault::pin_name_is_empty(text);
    }
    const bool choices_parse = Type != DT_ENUM || (text.type_options != nullptr &&
                                                   px_choices_well_formed(text.type_options));
    if (!choices_parse) {
        px_pin_fault::pin_choices_do_not_parse(text.name, text.type_options);
    } else if (text.default_text != nullptr &&
               !px_default_reads(Type, text.default_text,
                                 text.type_options != nullptr ? text.type_options : "")) {
        if (Type == DT_ENUM) {
            px_pin_fault::pin_default_is_none_of_its_choices(text.name, text.default_text);
        } else {
            px_pin_fault::pin_default_does_not_read_for_its_type(text.name, text.default_text);
        }
    }
    if ((text.flags & ~kPxKnownPinFlags) != 0) {
        px_pin_fault::pin_has_flag_bits_the_host_does_not_know(text.name,
                                                               text.flags & ~kPxKnownPinFlags);
    }
}

template <typename Pointer>
struct MemberOf;

template <typename Class, typename Value>
struct MemberOf<Value Class::*> {
    using Module = Class;
    using Type = Value;
};

template <typename Value, size_t... Element>
struct Bound {
    using Type = Value;
};

template <typename Value, size_t Element>
struct Bound<Value, Element> {
    using Type = std::remove_reference_t<decltype(std::declval<Value&>()[Element])>;
};

template <EPlugDataType>
inline constexpr bool kNoBinding = false;

// What the host writes into a bound member, by data type.
template <EPlugDataType Type, typename Member>
constexpr void check_binding() {
    if constexpr (Type == DT_FSAMPLE) {
        static_assert(std::is_same_v<Member, float*>, "a DT_FSAMPLE pin binds a float* member");
    } else if constexpr (Type == DT_FLOAT) {
        static_assert(std::is_same_v<Member, float>, "a DT_FLOAT pin binds a float member");
    } else if constexpr (Type == DT_BOOL) {
        static_assert(std::is_same_v<Member, bool>, "a DT_BOOL pin binds a bool member");
    } else if constexpr (Type == DT_INT) {
        static_assert(std::is_same_v<Member, int32_t>, "a DT_INT pin binds an int32_t member");
    } else if constexpr (Type == DT_ENUM) {
        // The host writes the chosen value in 16 bits.
        static_assert(std::is_same_v<Member, int16_t>, "a DT_ENUM pin binds an int16_t member");
    } else {
        static_assert(kNoBinding<Type>, "a pin of this data type binds no audio-side member");
    }
}

template <auto Member>
void* bind(PXModule_base& module) noexcept {
    return &(static_cast<typename MemberOf<decltype(Member)>::Module&>(module).*Member);
}

template <auto Member, size_t Element>
void* bind_element(PXModule_base& module) noexcept {
    return &(static_cast<typename MemberOf<decltype(Member)>::Module&>(module).*Member)[Element];
}

}  // namespace px_pin_detail

// A pin bound to `Member` (a pointer to a data member), or to element `Element` of it.
template <EPlugDataType Type, auto Member, size_t... Element>
constexpr PxPinRow px_pin(PxPinText text) {
    static_assert(sizeof...(Element) <= 1, "a pin binds one element of an array member");
    using Value = typename px_pin_detail::MemberOf<decltype(Member)>::Type;
    px_pin_detail::check_binding<Type, typename px_pin_detail::Bound<Value, Element...>::Type>();
    px_pin_detail::check_text<Type>(text);
    if constexpr (sizeof...(Element) == 0) {
        return {text, Type, &px_pin_detail::bind<Member>};
    } else {
        return {text, Type, &px_pin_detail::bind_element<Member, Element...>};
    }
}

// A pin the module leaves unbound (the framework gives its audio-side pin own storage).
template <EPlugDataType Type>
constexpr PxPinRow px_pin(PxPinText text) {
    px_pin_detail::check_text<Type>(text);
    return {text, Type};
}

template <typename... Rows>
constexpr std::array<PxPinRow, sizeof...(Rows)> px_pin_table(Rows... rows) {
    return {rows...};
}

// Describes row `index` of `pins` for `module`: name, direction and data type, and each of
// flags, default text, choices and bound member that the row gives. Answers false,
// touching nothing, for an index outside the table or a null record.
template <size_t N>
bool px_describe_pin(const std::array<PxPinRow, N>& pins, PXModule_base& module, int32_t index,
                     PXPinProperties* properties) noexcept {
    // Compared unsigned, so negative indexes are rejected too.
    if (static_cast<uint32_t>(index) >= N || properties == nullptr) {
        return false;
    }
    const PxPinRow& row = pins[static_cast<size_t>(index)];
    properties->name = row.text.name;
    properties->direction = row.text.direction;
    properties->datatype = row.datatype;
    if (row.text.flags != kPxNoFlags) {
        properties->flags = row.text.flags;
    }
    if (row.text.default_text != nullptr) {
        properties->default_text = row.text.default_text;
    }
    if (row.text.type_options != nullptr) {
        properties->type_options = row.text.type_options;
    }
    if (row.member != nullptr) {
        properties->variable_ptr = row.member(module);
    }
    return true;
}
