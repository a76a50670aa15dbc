// Loading built plug-ins once per test program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "plugin_library.h"
#include "plugin_paths.h"

namespace pxtest {

// The plug-in stays loaded for the whole test program, as in a host session.
inline const pxhost::PluginLibrary& loadedPlugin(const std::string& path) {
    static std::map<std::string, std::unique_ptr<pxhost::PluginLibrary>> loaded;
    auto& slot = loaded[path];
    if (!slot) {
        std::string error;
        slot = pxhost::PluginLibrary::load(path, &error);
        if (!slot) {
            ADD_FAILURE() << error;
            std::abort();
        }
    }
    return *slot;
}

inline const pxhost::PluginLibrary& plugin(const std::string& name) {
    return loadedPlugin(pluginPath(name));
}

inline const pxhost::PluginLibrary& fixture(const std::string& name) {
    return loadedPlugin(fixturePath(name));
}

}  // namespace pxtest
