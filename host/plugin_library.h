// A plug-in file loaded into the reference host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "px_records.h"

namespace pxhost {

struct ModuleInfo {
    int32_t index = 0;
    std::string name;
    std::string id;
    std::string about;
    int32_t flags = 0;
    int32_t flags2 = 0;
    int32_t sdk_version = 0;
    PXModuleProperties raw{};  // the record as the plug-in left it
};

class PluginLibrary {
public:
    using GetModuleProperties = int32_t (*)(int32_t index, PXModuleProperties* properties);
    using MakeModule = void* (*)(int32_t index, int32_t kind, void* host_callback, void* host_ptr);

    // Loads the file and finds both entry points; null with `error` set on failure.
    // A 32-bit Linux host loads a Windows file (one starting with "MZ") with its own loader.
    static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string* error);
    // Whether `path` holds a Windows file (it starts with "MZ"), and whether this host
    // loads such files.
    static bool isWindowsFile(const std::string& path);
    static bool loadsWindowsFiles();
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& path() const { return m_path; }

    // Gets "uses msvcrt.dll!_msize, which pxhost cannot run" when a loaded Windows library
    // calls a function Windows has but this host lacks, and should end the process (it
    // aborts when the handler returns). By default the message goes to standard error.
    using MissingFunctionHandler = void (*)(const char* message);
    static void setMissingFunctionHandler(MissingFunctionHandler handler);
    // Whether `message` is such a report: a limit of this host, not a fault of the library.
    static bool isMissingFunctionReport(const std::string& message);

    int32_t getModuleProperties(int32_t index, PXModuleProperties* properties) const;
    void* makeModule(int32_t index, int32_t kind, void* host_callback, void* host_ptr) const;

    // Registry rows from index 0 up to the first index answered with 0
    // (at most `limit` rows, so a plug-in that never ends cannot hang the host).
    std::vector<ModuleInfo> modules(int32_t limit = 4096) const;

private:
    PluginLibrary(std::string path, void* handle, bool windows_image, GetModuleProperties get,
                  MakeModule make);

    std::string m_path;
    void* m_handle;
    bool m_windows_image;
    GetModuleProperties m_get;
    MakeModule m_make;
};

}  // namespace pxhost
