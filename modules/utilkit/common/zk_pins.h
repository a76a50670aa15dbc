// What the utilkit modules' pin tables share.
#pragma once

#include <cstdint>

#include "PXPinTable.h"

// Flags of a pin that lives between the GUI side and the host only: it gets no
// audio-side pin object.
inline constexpr int32_t kZkPanelPin = IO_UI_COMMUNICATION;
