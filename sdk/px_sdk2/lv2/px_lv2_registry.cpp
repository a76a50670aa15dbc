/*
 * Walks a plug-in's registry rows and sorts them into modules offered to an LV2 host and modules
 * skipped with a reason. readRegistry() makes each row's module briefly, reads its pins through
 * describe(), turns them into ports with portsOf() and closes it again. describe() also serves an
 * instance that is opening its own module.
 */
#include "px_lv2_registry.h"

#include <algorithm>
#include <set>

#include "px_codes.h"
#include "px_rules.h"

namespace px_lv2 {
namespace {

// A module describing more pins than this is taken to describe them without end, and a
// registry answering more rows, to answer without end.
constexpr int32_t kMaxDescriptions = 4096;
constexpr int32_t kMaxRows = 4096;

// Reading descriptions needs no host: a module asking anything before MOD_OPEN is told 0.
intptr_t silentHost(PXMod_struct_base2*, int32_t, int32_t, int32_t, void*, float) { return 0; }

bool slugChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// The module's id as a URI segment and file name: other characters become '_'.
std::string slugFor(const std::string& id) {
    std::string slug;
    for (const char c : id) {
        slug += slugChar(c) ? c : '_';
    }
    return slug.empty() ? "module" : slug;
}

}  // namespace

std::vector<PXPinProperties> describe(PXMod_struct_base2* record) {
    std::vector<PXPinProperties> descriptions;
    for (int32_t i = 0; i < kMaxDescriptions; ++i) {
        // A fresh zeroed record for each pin, so fields the module leaves unset read as null or 0
        // instead of keeping the previous pin's values.
        PXPinProperties properties{};
        if (record->dispatch_entry(record, MOD_GET_PIN_PROPERTIES, i, 0, &properties, 0.0f) == 0) {
            break;
        }
        descriptions.push_back(properties);
    }
    return descriptions;
}

Registry readRegistry(Entries entries) {
    Registry registry;
    std::set<std::string> slugs;
    for (int32_t index = 0; index < kMaxRows; ++index) {
        PXModuleProperties properties{};
        if (entries.get_module_properties(index, &properties) == 0) {
            break;
        }
        const std::string name = properties.name != nullptr ? properties.name : "";
        auto* record = static_cast<PXMod_struct_base2*>(
            entries.make_module(index, kKindAudio, reinterpret_cast<void*>(&silentHost), nullptr));
        if (record == nullptr) {
            registry.skipped.push_back({name, "it has no audio side"});
            continue;
        }
        const std::vector<PXPinProperties> descriptions = describe(record);
        std::vector<Port> ports = portsOf(descriptions);
        // Closed only after the ports have copied their strings, since text the descriptions point
        // to may go with the module. Below, only their flags are read.
        record->dispatch_entry(record, MOD_CLOSE, 0, 0, nullptr, 0.0f);
        if (ports.empty()) {
            const bool panel_only = std::none_of(
                descriptions.begin(), descriptions.end(),
                [](const PXPinProperties& d) { return px_has_audio_side_pin(d.flags); });
            registry.skipped.push_back(
                {name, panel_only ? "all its pins live between its panel and the host"
                                  : "its audio side has no audio or value pin (an LV2 port "
                                    "carries no text)"});
            continue;
        }
        ExportedModule module;
        // The registry row, not the position in `exported`: if row 1 of three is skipped, the
        // indexes are 0 and 2. Making the module later needs this number.
        module.index = index;
        module.name = name;
        module.about = properties.about != nullptr ? properties.about : "";
        // The id is preferred and the name stands in when it is null. Different ids can give the
        // same slug, as "a b" and "a/b" both become "a_b"; the later row then gets "a_b_2", so
        // slugs depend on row order.
        const std::string base = slugFor(properties.id != nullptr ? properties.id : name);
        module.slug = base;
        for (int suffix = 2; !slugs.insert(module.slug).second; ++suffix) {
            module.slug = base + "_" + std::to_string(suffix);
        }
        module.ports = std::move(ports);
        registry.exported.push_back(std::move(module));
    }
    return registry;
}

std::string pluginUri(const std::string& base, const ExportedModule& module) {
    return base + module.slug;
}

}  // namespace px_lv2
