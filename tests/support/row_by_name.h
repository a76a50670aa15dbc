// Finding a module's registry row by its name, as a host does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plugin_library.h"

namespace pxtest {

// The row whose name is `name`; -1 (and a test failure) when the plug-in has none.
inline int32_t rowByName(const pxhost::PluginLibrary& plugin, const std::string& name) {
    for (const pxhost::ModuleInfo& module : plugin.modules()) {
        if (module.name == name) {
            return module.index;
        }
    }
    ADD_FAILURE() << "no module \"" << name << "\" in " << plugin.path();
    return -1;
}

}  // namespace pxtest
