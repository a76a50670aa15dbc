/*
 * Answers the two plug-in entry points from a table of module rows: one describes a row, the other
 * builds its audio or GUI object through the row's factory. Both look the row up with findRow, so
 * they accept the same indices.
 */
#include "PXModuleMain.h"

namespace {

// Compared unsigned, so negative indices name no row.
const PXModuleRow* findRow(std::span<const PXModuleRow> rows, int32_t index) {
    // Index -1 becomes 4294967295, which fails the size test below.
    const auto row = static_cast<uint32_t>(index);
    return row < rows.size() ? &rows[row] : nullptr;
}

}  // namespace

int32_t PXModuleMain::getModuleProperties(std::span<const PXModuleRow> rows, int32_t index,
                                          PXModuleProperties* properties) noexcept {
    // Written before the lookup, so an unknown index still receives the version along with the
    // answer 0.
    properties->sdk_version = kSdkVersion;
    const PXModuleRow* row = findRow(rows, index);
    if (row == nullptr) {
        return 0;
    }
    properties->name = row->name;
    properties->id = row->id;
    properties->about = row->about;
    if (row->writes_flags) {
        properties->flags = row->flags;
        properties->flags2 = row->flags2;
    }
    return 1;
}

void* PXModuleMain::makeModule(std::span<const PXModuleRow> rows, int32_t index, int32_t kind,
                               void* host_callback, void* host_ptr) noexcept {
    const PXModuleRow* row = findRow(rows, index);
    if (row == nullptr) {
        return nullptr;
    }
    // An unknown kind, or a kind whose factory is null, falls through to the null answer.
    if (kind == kKindAudio && row->make_audio != nullptr) {
        return row->make_audio(reinterpret_cast<PXHostCallback>(host_callback), host_ptr);
    }
    if (kind == kKindGui && row->make_gui != nullptr) {
        return row->make_gui(reinterpret_cast<PXGUIHostCallback>(host_callback), host_ptr);
    }
    return nullptr;
}
