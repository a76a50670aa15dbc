// The audio side of a module whose work is all on the GUI side: every pin lives
// between the GUI side and the host, so the audio side only describes the pins and
// asks to sleep at every processing call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "PXModule_base.h"

struct ZkGuiPinRow {
    const char* name;
    EDirection direction;
    EPlugDataType datatype;
    int32_t flags;
    const char* type_options = nullptr;  // written only when not null
};

// Describes row `index`: name, direction, data type, flags and, for a list pin, its
// choices; every other field is left as the caller had it.
template <size_t N>
bool zk_describe_pin(const std::array<ZkGuiPinRow, N>& pins, int32_t index,
                     PXPinProperties* properties) {
    // Compared unsigned, so negative indexes are rejected too.
    if (static_cast<uint32_t>(index) >= N || properties == nullptr) {
        return false;
    }
    const ZkGuiPinRow& row = pins[static_cast<size_t>(index)];
    properties->name = row.name;
    properties->direction = row.direction;
    properties->datatype = row.datatype;
    properties->flags = row.flags;
    if (row.type_options != nullptr) {
        properties->type_options = row.type_options;
    }
    return true;
}

class ZkSleepingAudioSide : public PXModule_base {
public:
    using PXModule_base::PXModule_base;

    // [audio] process_sleep, then the base open.
    void open() override {
        setSubProcess<&PXModule_base::process_sleep>();
        PXModule_base::open();
    }
};
