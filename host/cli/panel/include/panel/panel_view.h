// What the page shows of a patch: each module with its GUI pins and its audio-side value
// pins (a layout sent once), and their values (sent as they change).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/audio_value.h"
#include "engine/panel_graph.h"
#include "panel/audio_meter.h"
#include "patch/patch_wiring.h"

namespace pxcli {

// Who gives a pin its value: the user (set), the module (shows) or a wire.
enum class PinRole { kSet, kShows, kWired };
// Called on the panel run's thread, as the functions below.
PinRole pinRole(const Patch& patch, int32_t module, int32_t position);
// Why the page may not set the pin: the rule every setter follows, told which GUI-side pins
// the module writes by its face (the words after the pin's name); nothing when it may.
std::optional<std::string> panelSettingRefusal(const Patch& patch, int32_t module,
                                               int32_t position);
const char* pinRoleName(PinRole role);

// {"type":"layout","modules":[{"name","module","lead":{"kind","pins"}|null,"pins":[{"pin",
// "index","name","type","role","wire","range":[low,high],"positions",
// "choices":[[label,value]...]}]}]}
std::string panelLayoutJson(const Patch& patch, const PanelGraph& panel);
// {"type":"meters","channels":[{"peak","rms"}...],"points":[[side,mid]...],
// "correlation"} (levels in dB of full scale; points and correlation for a pair only)
std::string panelMetersJson(const MeterReading& reading);
// {"type":"values","values":{"MODULE.PIN_POSITION": value...}}
std::string panelValuesJson(const Patch& patch, const PanelGraph& panel,
                            const AudioValue& audio_value);

}  // namespace pxcli
