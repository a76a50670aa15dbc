// Platform types the GUI side passes through without reading them.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include "px_windows.h"
#else
// The least of the platform's point and device-context types that the GUI side needs.
struct tagPOINT {
    int32_t x;
    int32_t y;
};
struct HDC__;
using HDC = HDC__*;
#endif
