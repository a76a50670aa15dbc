// px_lv2_ttl PLUGIN URI_BASE BINARY BUNDLE: writes the Turtle of an LV2 bundle.
//
// Loads the built plug-in through its two entry points, reads each module's pin
// descriptions, and writes BUNDLE/manifest.ttl and one description per module that has
// ports (BINARY is the bundle's binary, named relative to the bundle). The modules left
// out are named on standard output with the reason. Run by the build, after the link.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "px_lv2_registry.h"
#include "px_lv2_turtle.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "px_lv2_ttl: cannot write " << path.string() << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: px_lv2_ttl PLUGIN URI_BASE BINARY BUNDLE\n";
        return 2;
    }
    const std::string plugin = argv[1];
    const std::string uri_base = argv[2];
    const std::string binary = argv[3];
    const std::filesystem::path bundle = argv[4];
    void* library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::cerr << "px_lv2_ttl: cannot load " << plugin << ": " << dlerror() << '\n';
        return 1;
    }
    px_lv2::Entries entries;
    entries.get_module_properties =
        reinterpret_cast<PXGetModulePropertiesEntry>(dlsym(library, kGetModulePropertiesSymbol));
    entries.make_module = reinterpret_cast<PXMakeModuleEntry>(dlsym(library, kMakeModuleSymbol));
    if (entries.get_module_properties == nullptr || entries.make_module == nullptr) {
        std::cerr << "px_lv2_ttl: " << plugin << " lacks getModuleProperties or makeModule\n";
        return 1;
    }
    const px_lv2::Registry registry = px_lv2::readRegistry(entries);
    std::error_code error;
    std::filesystem::create_directories(bundle, error);
    // Descriptions of modules gone since the last build must not stay behind.
    for (const auto& entry : std::filesystem::directory_iterator(bundle, error)) {
        if (entry.path().extension() == ".ttl") {
            std::filesystem::remove(entry.path(), error);
        }
    }
    bool written =
        writeFile(bundle / "manifest.ttl", px_lv2::manifestTurtle(registry, uri_base, binary));
    for (const px_lv2::ExportedModule& module : registry.exported) {
        written = written && writeFile(bundle / px_lv2::descriptionFile(module),
                                       px_lv2::moduleTurtle(module, uri_base));
    }
    for (const px_lv2::SkippedModule& skipped : registry.skipped) {
        std::cout << bundle.filename().string() << ": " << skipped.name
                  << " is not an LV2 plug-in: " << skipped.reason << '\n';
    }
    return written ? 0 : 1;
}
