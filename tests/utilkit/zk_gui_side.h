// How a module's GUI side differs from what every utilkit GUI side does alike
// (zk_gui_sides_test.cpp). Each module's own test file declares its difference, so that a
// new module brings its own and no shared table has to follow the registry.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gui_instance.h"

namespace zk_support {

// The common case: idle stays off until closed, and closing switches it off.
struct GuiSide {
    // After Initialise(false): brings the module to idle on through its pins.
    void (*wake)(pxhost::GuiInstance& gui) = nullptr;
    bool idle_on = false;
    std::vector<int32_t> close_switches{0};
};

inline std::map<std::string, GuiSide>& declaredGuiSides() {
    static std::map<std::string, GuiSide> sides;
    return sides;
}

// For a namespace-scope constant of a module's test file, set before any test runs.
inline bool declareGuiSide(const std::string& module, const GuiSide& side) {
    declaredGuiSides()[module] = side;
    return true;
}

// The module's declared difference, or the common case.
inline GuiSide guiSide(const std::string& module) {
    const auto found = declaredGuiSides().find(module);
    return found != declaredGuiSides().end() ? found->second : GuiSide{};
}

}  // namespace zk_support
