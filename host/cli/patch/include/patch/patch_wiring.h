// A patch resolved against its plug-ins: modules loaded and described, every wire's
// ends found and checked, the modules in wire order (each after what feeds its audio).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "patch/patch_file.h"
#include "plugin_library.h"
#include "plugins/pin_info.h"
#include "plugins/pin_rule.h"
#include "plugins/pin_settings.h"

namespace pxcli {

// A wire end that is a channel of the input or output file, not a module's pin.
inline constexpr int32_t kFileChannel = -1;

struct PatchEnd {
    int32_t module = kFileChannel;  // index in Patch::modules
    int32_t pin = 0;                // position in the module's pins, or the channel
};

struct PatchWire {
    PatchEnd from;
    PatchEnd to;
    std::string text;
    int line = 0;
};

struct PatchModule {
    std::string name;
    const pxhost::PluginLibrary* plugin = nullptr;
    pxhost::ModuleInfo info;
    std::vector<PinInfo> pins;
    std::vector<PinSetting> settings;

    // [any]
    const PinInfo& pinAt(int32_t position) const { return pins.at(static_cast<size_t>(position)); }
};

struct Patch {
    std::string path;
    std::vector<std::unique_ptr<pxhost::PluginLibrary>> libraries;
    std::vector<PatchModule> modules;  // in wire order
    std::vector<PatchWire> audio;
    std::vector<PatchWire> values;
    int32_t input_channels = 0;   // one more than the highest in.N wired
    int32_t output_channels = 0;  // one more than the highest out.N wired

    // [any] "enc.Mid", "in.0"
    std::string endName(const PatchEnd& end, bool input_side) const;
    // The kind of wire into a module's pin, if any.
    PinFeed feed(const PatchEnd& end) const;
};

// [ui] Loads and checks everything the file names; throws CliError for the first fault,
// naming the file and line.
Patch resolvePatch(const PatchFile& file);
// [ui] Refuses wires from channels the input file `in_path` does not have.
void checkInputChannels(const Patch& patch, int32_t channels, const std::string& in_path);

}  // namespace pxcli
