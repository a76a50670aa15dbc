/*
 * Builds a Patch around a single module without reading a patch file. The wired form starts from
 * the unwired one and adds audio wires between file channels and the module's audio pins.
 */
#include "engine/one_module_patch.h"

#include "engine/audio_render.h"
#include "px_codes.h"

namespace pxcli {

Patch unwiredModulePatch(const pxhost::PluginLibrary& plugin, const pxhost::ModuleInfo& module,
                         std::vector<PinInfo> pins, std::vector<PinSetting> settings) {
    Patch patch;
    patch.path = module.name;
    PatchModule& only = patch.modules.emplace_back();
    only.name = module.name;
    only.plugin = &plugin;
    only.info = module;
    only.pins = std::move(pins);
    only.settings = std::move(settings);
    return patch;
}

Patch oneModulePatch(const pxhost::PluginLibrary& plugin, const pxhost::ModuleInfo& module,
                     std::vector<PinInfo> pins, std::vector<PinSetting> settings) {
    Patch patch = unwiredModulePatch(plugin, module, std::move(pins), std::move(settings));
    const PatchModule& only = patch.modules.front();
    const std::vector<PinInfo> inputs = audioPins(only.pins, DR_IN);
    const std::vector<PinInfo> outputs = audioPins(only.pins, DR_OUT);
    // File channels count up from 0 while the module end takes the pin's own index: audio inputs
    // at pins 1 and 3 give channel 0 to pin 1 and channel 1 to pin 3. The 0 in the module end is
    // the position of the patch's one module.
    for (size_t k = 0; k < inputs.size(); ++k) {
        patch.audio.push_back(
            {{kFileChannel, static_cast<int32_t>(k)}, {0, inputs[k].index}, {}, 0});
    }
    for (size_t k = 0; k < outputs.size(); ++k) {
        patch.audio.push_back(
            {{0, outputs[k].index}, {kFileChannel, static_cast<int32_t>(k)}, {}, 0});
    }
    patch.input_channels = static_cast<int32_t>(inputs.size());
    patch.output_channels = static_cast<int32_t>(outputs.size());
    return patch;
}

}  // namespace pxcli
