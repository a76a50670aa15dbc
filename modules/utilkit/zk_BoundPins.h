// Pin descriptions of a module whose pins are all bound to members of its audio side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "PXModule_base.h"

struct ZkBoundPinRow {
    const char* name;
    EDirection direction;
    EPlugDataType datatype;
    const char* default_text;  // written only when not null
};

// Describes row `index` with the member `member_of(index)` answers: member, name,
// direction, data type and default text; every other field is left as the caller had it.
template <size_t N, typename MemberOf>
bool zk_describe_bound_pin(const std::array<ZkBoundPinRow, N>& pins, int32_t index,
                           PXPinProperties* properties, MemberOf member_of) {
    // Compared unsigned, so negative indexes are rejected too.
    if (static_cast<uint32_t>(index) >= N) {
        return false;
    }
    const ZkBoundPinRow& row = pins[static_cast<size_t>(index)];
    properties->variable_ptr = member_of(index);
    properties->name = row.name;
    properties->direction = row.direction;
    properties->datatype = row.datatype;
    if (row.default_text != nullptr) {
        properties->default_text = row.default_text;
    }
    return true;
}
