// A plug-in file loaded into a test, reached only through its two exported entry points.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "px_records.h"

namespace px::testing {

// What the harness throws when it cannot do what a test asked: a file that does not load,
// a module or pin name that does not exist, a request before open().
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// [test thread] Stays loaded while it lives; every module made from it must go first.
class Plugin {
public:
    // Loads the file and finds getModuleProperties and makeModule; throws Error if either
    // is missing or the file does not load.
    explicit Plugin(const std::string& path);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The registry's module names, row by row.
    std::vector<std::string> moduleNames() const;
    // The row of the module of this name; throws Error naming the ones there are.
    int32_t moduleIndex(const std::string& name) const;
    // makeModule(index, kind, callback, host_ptr): the record, or null.
    void* makeModule(int32_t index, int32_t kind, void* host_callback, void* host_ptr) const;

private:
    void* m_handle = nullptr;
    PXGetModulePropertiesEntry m_properties = nullptr;
    PXMakeModuleEntry m_make = nullptr;
};

}  // namespace px::testing
