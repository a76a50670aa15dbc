// Where the built plug-ins and test fixtures are.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pxtest {

// The plug-in tests run against another build of the same plug-ins when
// PX_TEST_PLUGIN_DIR names its folder: the 32-bit host runs them against the Windows files
// (matrixdec.dll, matrixenc.dll, utilkit.pxm), whose extensions differ by plug-in.
inline std::string pluginPath(const std::string& name) {
    if (const char* folder = std::getenv("PX_TEST_PLUGIN_DIR")) {
        const std::string base = std::string(folder) + "/" + name;
        for (const char* extension : {".dll", ".pxm", ".so"}) {
            if (std::filesystem::exists(base + extension)) {
                return base + extension;
            }
        }
        return base + ".dll";  // missing: loading it says so
    }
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
