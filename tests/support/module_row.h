// Registry rows found by module name, so that tests do not depend on the order of rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "plugin_library.h"

namespace pxtest {

// The row of the module named `name`; a test failure and -1 when the plug-in has none.
inline int32_t moduleRow(const pxhost::PluginLibrary& library, std::string_view name) {
    for (const pxhost::ModuleInfo& module : library.modules()) {
        if (module.name == name) {
            return module.index;
        }
    }
    ADD_FAILURE() << "no module named " << name << " in " << library.path();
    return -1;
}

}  // namespace pxtest
