// Pin tables of the utilkit modules: one row per pin description, and the routine that
// answers getPinProperties from such a table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "PXModule_base.h"

inline constexpr int32_t kZkNoFlags = 0;
// Flags of a pin that lives between the GUI side and the host only: it gets no
// audio-side pin object.
inline constexpr int32_t kZkPanelPin = IO_UI_COMMUNICATION;

// A field left at zero or null is not described: the record keeps what it held.
struct ZkPinRow {
    const char* name;
    EDirection direction;
    EPlugDataType datatype;
    int32_t flags = kZkNoFlags;
    const char* default_text = nullptr;
    const char* type_options = nullptr;
};

// The member of an unbound pin.
inline void* zk_no_member(int32_t) { return nullptr; }

// Describes row `index` of `pins`: name, direction and data type, and each of flags,
// default text, choices and bound member (`member_of(index)`) that the row or module
// gives. Every other field is left as the caller had it. Answers false, touching
// nothing, for an index outside the table or a null record.
template <size_t N, typename MemberOf = void* (*)(int32_t)>
bool zk_describe_pin(const std::array<ZkPinRow, N>& pins, int32_t index,
                     PXPinProperties* properties, MemberOf member_of = &zk_no_member) {
    // Compared unsigned, so negative indexes are rejected too.
    if (static_cast<uint32_t>(index) >= N || properties == nullptr) {
        return false;
    }
    const ZkPinRow& row = pins[static_cast<size_t>(index)];
    properties->name = row.name;
    properties->direction = row.direction;
    properties->datatype = row.datatype;
    if (row.flags != kZkNoFlags) {
        properties->flags = row.flags;
    }
    if (row.default_text != nullptr) {
        properties->default_text = row.default_text;
    }
    if (row.type_options != nullptr) {
        properties->type_options = row.type_options;
    }
    if (void* member = member_of(index); member != nullptr) {
        properties->variable_ptr = member;
    }
    return true;
}
