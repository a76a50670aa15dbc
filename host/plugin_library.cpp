/*
 * Opens a plug-in file, through the system's loader or, where built in, the host's own loader for
 * Windows images, and keeps it open for the life of one object. Loading succeeds only if both
 * entry points are found; their addresses are then called directly. The handle is an untyped
 * pointer, so a flag stored beside it decides which loader looks up symbols and closes it.
 */
#include "plugin_library.h"

#include <fstream>
#include <utility>

#include "module_crash.h"

#ifdef _WIN32
#include "px_windows.h"
#else
#include <dlfcn.h>
#endif
#ifdef PX_HOST_PE_LOADER
#include "pe_image.h"
#include "win32_runtime.h"
#endif

namespace pxhost {
namespace {

// Who a crash in the registry's entry points is put down to (module_crash.h).
constexpr const char* kPluginSubject = "the plug-in";

#ifdef _WIN32
void* openLibrary(const std::string& path, std::string* error) {
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr && error != nullptr) {
        *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    }
    return reinterpret_cast<void*>(handle);
}
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
// RTLD_NOW makes an unresolved function fail the load here, with a reason to report, instead of at
// its first call.
void* openLibrary(const std::string& path, std::string* error) {
    // RTLD_LOCAL: each plug-in keeps its own symbols, as in the host application.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && error != nullptr) {
        // dlerror clears the error as it returns it, so it is called once and the result kept.
        const char* reason = dlerror();
        *error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
    }
    return handle;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
#endif

#ifdef PX_HOST_PE_LOADER
constexpr bool kLoadsWindowsImages = true;
void* openWindowsImage(const std::string& path, std::string* error) {
    // A local text receives the reason, so the image loader gets a valid pointer even when the
    // caller passes no error.
    std::string reason;
    std::unique_ptr<pe::PeImage> image = pe::PeImage::load(path, &reason);
    if (!image && error != nullptr) {
        *error = "cannot load " + path + ": " + reason;
    }
    // Ownership leaves the smart pointer and travels as the bare handle; closeWindowsImage has to
    // delete it.
    return image.release();
}
void* findWindowsSymbol(void* handle, const char* name) {
    return static_cast<pe::PeImage*>(handle)->symbol(name);
}
void closeWindowsImage(void* handle) { delete static_cast<pe::PeImage*>(handle); }
void setMissingWindowsFunctionHandler(PluginLibrary::MissingFunctionHandler handler) {
    win32::setMissingImportHandler(handler);
}
bool endsAsMissingImport(const std::string& message) {
    // The fixed ending identifies the report: "uses msvcrt.dll!_msize, which pxhost cannot run"
    // matches whatever import it names.
    return message.ends_with(win32::kMissingImportEnd);
}
#else
// Other hosts load only their own platform's libraries.
constexpr bool kLoadsWindowsImages = false;
void* openWindowsImage(const std::string&, std::string*) { return nullptr; }
void* findWindowsSymbol(void*, const char*) { return nullptr; }
void closeWindowsImage(void*) {}
void setMissingWindowsFunctionHandler(PluginLibrary::MissingFunctionHandler) {}
bool endsAsMissingImport(const std::string&) { return false; }
#endif

// The flag must be the one the handle was opened with, since the cast to PeImage is unchecked.
void* find(void* handle, bool windows_image, const char* name) {
    return windows_image ? findWindowsSymbol(handle, name) : findSymbol(handle, name);
}
void close(void* handle, bool windows_image) {
    if (windows_image) {
        closeWindowsImage(handle);
    } else {
        closeLibrary(handle);
    }
}

}  // namespace

bool PluginLibrary::isWindowsFile(const std::string& path) {
    // Zeroed first, so a file that is missing or shorter than two bytes compares as not Windows,
    // and the system's loader then reports the failure.
    char magic[2] = {};
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    return magic[0] == 'M' && magic[1] == 'Z';
}

bool PluginLibrary::loadsWindowsFiles() { return kLoadsWindowsImages; }

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string* error) {
    // Where the constant is false the file is not even read here; a Windows host passes its DLLs
    // to LoadLibraryA this way.
    const bool windows_image = kLoadsWindowsImages && isWindowsFile(path);
    void* handle = windows_image ? openWindowsImage(path, error) : openLibrary(path, error);
    if (handle == nullptr) {
        return nullptr;
    }
    auto* get =
        reinterpret_cast<GetModuleProperties>(find(handle, windows_image, "getModuleProperties"));
    auto* make = reinterpret_cast<MakeModule>(find(handle, windows_image, "makeModule"));
    // When both are absent, the message names getModuleProperties.
    if (get == nullptr || make == nullptr) {
        if (error != nullptr) {
            *error = path + " is not a plug-in: it does not export " +
                     (get == nullptr ? "getModuleProperties" : "makeModule");
        }
        // No object owns the handle yet, so it is closed by hand; after the construction below the
        // destructor does it.
        close(handle, windows_image);
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(
        new PluginLibrary(path, handle, windows_image, get, make));
}

void PluginLibrary::setMissingFunctionHandler(MissingFunctionHandler handler) {
    setMissingWindowsFunctionHandler(handler);
}

bool PluginLibrary::isMissingFunctionReport(const std::string& message) {
    return endsAsMissingImport(message);
}

PluginLibrary::PluginLibrary(std::string path, void* handle, bool windows_image,
                             GetModuleProperties get, MakeModule make)
    : m_path(std::move(path)),
      m_handle(handle),
      m_windows_image(windows_image),
      m_get(get),
      m_make(make) {}

// Closing can unmap the library's code, so modules made by it and pointers into its data must no
// longer be in use.
PluginLibrary::~PluginLibrary() { close(m_handle, m_windows_image); }

int32_t PluginLibrary::getModuleProperties(int32_t index, PXModuleProperties* properties) const {
    // The guard lasts until the return, so a crash inside the entry point is put down to the
    // plug-in.
    const PluginCall inside(kPluginSubject, "getModuleProperties");
    return m_get(index, properties);
}

void* PluginLibrary::makeModule(int32_t index, int32_t kind, void* host_callback,
                                void* host_ptr) const {
    const PluginCall inside(kPluginSubject, "makeModule");
    return m_make(index, kind, host_callback, host_ptr);
}

std::vector<ModuleInfo> PluginLibrary::modules(int32_t limit) const {
    std::vector<ModuleInfo> rows;
    // Indices are asked in order until the plug-in answers 0: three modules and a limit of 10 mean
    // four calls and three rows. The limit also ends the loop for a plug-in that never answers 0;
    // a limit of 0 or less gives no rows.
    for (int32_t index = 0; index < limit; ++index) {
        // Fresh zeros for each index keep a field the plug-in leaves unset from showing the
        // previous module's value.
        PXModuleProperties properties{};
        if (m_get(index, &properties) == 0) {
            break;
        }
        ModuleInfo info;
        info.index = index;
        info.name = properties.name != nullptr ? properties.name : "";
        info.id = properties.id != nullptr ? properties.id : "";
        info.about = properties.about != nullptr ? properties.about : "";
        info.flags = properties.flags;
        info.flags2 = properties.flags2;
        info.sdk_version = properties.sdk_version;
        // The record is kept with the plug-in's own pointers, which are usable only while the
        // library stays loaded.
        info.raw = properties;
        rows.push_back(std::move(info));
    }
    return rows;
}

}  // namespace pxhost
