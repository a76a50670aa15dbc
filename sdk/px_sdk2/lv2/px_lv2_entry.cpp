// The bundle binary's only export, lv2_descriptor: one descriptor per module of this
// plug-in that has ports (px_lv2_registry.h), each run by a px_lv2::Instance. Compiled
// into each bundle with PX_LV2_URI_BASE, the base its descriptions were written with, and
// linked with the plug-in's own objects, whose entry points it calls directly.
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "px_lv2_instance.h"
#include "px_lv2_registry.h"

#ifndef PX_LV2_URI_BASE
#error "PX_LV2_URI_BASE names the base of the plug-in URIs (px_add_plugin sets it)"
#endif

extern "C" int32_t getModuleProperties(int32_t index, PXModuleProperties* properties) noexcept;
extern "C" void* makeModule(int32_t index, int32_t kind, void* host_callback,
                            void* host_ptr) noexcept;

namespace {

constexpr px_lv2::Entries kEntries{&getModuleProperties, &makeModule};

struct Bundle {
    px_lv2::Registry registry;
    std::vector<std::string> uris;
    std::vector<LV2_Descriptor> descriptors;
};

const Bundle& bundle();

const px_lv2::ExportedModule& moduleOf(const LV2_Descriptor* descriptor) {
    return bundle()
        .registry.exported[static_cast<size_t>(descriptor - bundle().descriptors.data())];
}

// The host's largest block (bufsz:maxBlockLength among its options), if it says it.
int32_t blockLengthFrom(const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if (std::strcmp((*f)->URI, LV2_URID__map) == 0) {
            map = static_cast<const LV2_URID_Map*>((*f)->data);
        } else if (std::strcmp((*f)->URI, LV2_OPTIONS__options) == 0) {
            options = static_cast<const LV2_Options_Option*>((*f)->data);
        }
    }
    if (map == nullptr || options == nullptr) {
        return px_lv2::Instance::kDefaultBlockSize;
    }
    const LV2_URID max_block = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID atom_int = map->map(map->handle, "http://lv2plug.in/ns/ext/atom#Int");
    for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
        if (o->key == max_block && o->type == atom_int && o->size == sizeof(int32_t) &&
            o->value != nullptr) {
            const int32_t frames = *static_cast<const int32_t*>(o->value);
            if (frames > 0) {
                return frames;
            }
        }
    }
    return px_lv2::Instance::kDefaultBlockSize;
}

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char*,
                       const LV2_Feature* const* features) {
    // No exception may cross into the host's C code: memory that cannot be had is a
    // plug-in that cannot be made.
    try {
        auto instance = std::make_unique<px_lv2::Instance>(
            kEntries, moduleOf(descriptor), static_cast<float>(rate), blockLengthFrom(features));
        return instance->valid() ? instance.release() : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    static_cast<px_lv2::Instance*>(handle)->connect(port, data);
}

void activate(LV2_Handle handle) { static_cast<px_lv2::Instance*>(handle)->activate(); }

void run(LV2_Handle handle, uint32_t frames) {
    static_cast<px_lv2::Instance*>(handle)->run(frames);
}

void deactivate(LV2_Handle handle) { static_cast<px_lv2::Instance*>(handle)->deactivate(); }

void cleanup(LV2_Handle handle) { delete static_cast<px_lv2::Instance*>(handle); }

const void* extensionData(const char*) { return nullptr; }

Bundle makeBundle() {
    Bundle made;
    made.registry = px_lv2::readRegistry(kEntries);
    for (const px_lv2::ExportedModule& module : made.registry.exported) {
        made.uris.push_back(px_lv2::pluginUri(PX_LV2_URI_BASE, module));
    }
    for (const std::string& uri : made.uris) {
        made.descriptors.push_back({uri.c_str(), instantiate, connectPort, activate, run,
                                    deactivate, cleanup, extensionData});
    }
    return made;
}

// Read once, at the host's first question; never from run().
const Bundle& bundle() {
    static const Bundle made = makeBundle();
    return made;
}

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    const std::vector<LV2_Descriptor>& descriptors = bundle().descriptors;
    return index < descriptors.size() ? &descriptors[index] : nullptr;
}
