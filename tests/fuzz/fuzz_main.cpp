// libFuzzer entry of the program fuzz_<plug-in>: plays every input through the reference
// host against the plug-in PX_FUZZ_PLUGIN and stops at the first broken promise.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host_session.h"
#include "plugin_library.h"

namespace {

// Loaded once, before the first input, as a host keeps its plug-ins loaded.
const pxhost::PluginLibrary& plugin() {
    static const std::unique_ptr<pxhost::PluginLibrary> loaded = [] {
        std::string error;
        auto library = pxhost::PluginLibrary::load(PX_FUZZ_PLUGIN, &error);
        if (!library) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return library;
    }();
    return *loaded;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto broken = pxfuzz::playSession(plugin(), {data, size});
    for (const std::string& promise : broken) {
        std::fprintf(stderr, "broken: %s\n", promise.c_str());
    }
    if (!broken.empty()) {
        std::abort();
    }
    return 0;
}
