/*
 * Loads a shared library and resolves its two entry points once, in the constructor; the other
 * methods call through those pointers. Module names are found by walking the registry from row 0,
 * and the row number is the index that makeModule takes.
 */
#include "px_test_plugin.h"

#include <dlfcn.h>

namespace px::testing {
namespace {
// A registry that never ends must not hang the test.
constexpr int32_t kMaxRows = 4096;
}  // namespace

Plugin::Plugin(const std::string& path) {
    // Local binding: two plug-ins in one test never see each other's symbols.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* why = dlerror();
        throw Error("cannot load " + path + ": " + (why != nullptr ? why : "unknown error"));
    }
    m_properties =
        reinterpret_cast<PXGetModulePropertiesEntry>(dlsym(m_handle, kGetModulePropertiesSymbol));
    m_make = reinterpret_cast<PXMakeModuleEntry>(dlsym(m_handle, kMakeModuleSymbol));
    if (m_properties == nullptr || m_make == nullptr) {
        // The destructor does not run for an object whose constructor throws, so the handle is
        // released here.
        dlclose(m_handle);
        throw Error(path + " does not export both " + kGetModulePropertiesSymbol + " and " +
                    kMakeModuleSymbol);
    }
}

Plugin::~Plugin() { dlclose(m_handle); }

std::vector<std::string> Plugin::moduleNames() const {
    std::vector<std::string> names;
    for (int32_t row = 0; row < kMaxRows; ++row) {
        PXModuleProperties properties{};
        // An answer of 0 marks the end of the registry, so the rows must be contiguous from 0.
        if (m_properties(row, &properties) == 0) {
            break;
        }
        // A row without a name still takes a place, since moduleIndex uses the position in this
        // list as the row.
        names.emplace_back(properties.name != nullptr ? properties.name : "");
    }
    return names;
}

int32_t Plugin::moduleIndex(const std::string& name) const {
    const std::vector<std::string> names = moduleNames();
    std::string known;
    // With duplicate names the first row wins.
    for (size_t row = 0; row < names.size(); ++row) {
        if (names[row] == name) {
            return static_cast<int32_t>(row);
        }
        known += (known.empty() ? "" : ", ") + names[row];
    }
    throw Error("no module \"" + name + "\" (the plug-in has: " + known + ")");
}

void* Plugin::makeModule(int32_t index, int32_t kind, void* host_callback, void* host_ptr) const {
    return m_make(index, kind, host_callback, host_ptr);
}

}  // namespace px::testing
