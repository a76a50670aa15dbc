// The modules of a plug-in an LV2 host is offered, read through the plug-in's two entry
// points: every registry row whose audio side has at least one port (px_lv2_ports.h).
// The Turtle writer reads a built library this way; the bundle's binary reads its own
// rows the same way, so both number and name the modules alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "px_lv2_ports.h"
#include "px_records.h"

namespace px_lv2 {

struct Entries {
    PXGetModulePropertiesEntry get_module_properties = nullptr;
    PXMakeModuleEntry make_module = nullptr;
};

struct ExportedModule {
    int32_t index = 0;  // registry row
    std::string name;
    std::string about;
    std::string slug;  // unique within the plug-in: the end of its URI and its file name
    std::vector<Port> ports;
};

struct SkippedModule {
    std::string name;
    std::string reason;
};

struct Registry {
    std::vector<ExportedModule> exported;
    std::vector<SkippedModule> skipped;
};

// [discovery] Makes each row's audio side once to read its pin descriptions, then closes
// it. Allocates; never called from run().
Registry readRegistry(Entries entries);

// The descriptions of a made module, asked in cleared records until one answers 0.
std::vector<PXPinProperties> describe(PXMod_struct_base2* record);

// The plug-in URI of a module: the author's base followed by the module's slug.
std::string pluginUri(const std::string& base, const ExportedModule& module);

}  // namespace px_lv2
