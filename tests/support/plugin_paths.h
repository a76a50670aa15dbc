// Where the built plug-ins and test fixtures are.
#pragma once

#include <string>

namespace pxtest {

inline std::string pluginPath(const std::string& name) {
#ifdef _WIN32
    return std::string(PX_PLUGIN_DIR) + "/" + name + ".dll";
#else
    return std::string(PX_PLUGIN_DIR) + "/" + name + ".so";
#endif
}

inline std::string fixturePath(const std::string& name) {
    return std::string(PX_FIXTURE_DIR) + "/" + name + ".so";
}

}  // namespace pxtest
