// What the page shows of a patch: each module with its GUI pins and its audio-side value
// pins (a layout sent once), and their values (sent as they change).
#pragma once

#include <string>

#include "engine/audio_graph.h"
#include "engine/panel_graph.h"
#include "engine/patch_wiring.h"

namespace pxcli {

// {"type":"layout","modules":[{"name","module","pins":[{"pin","index","name","type",
// "output","writable","choices":[[label,value]...]}]}]}
std::string panelLayoutJson(const Patch& patch, const PanelGraph& panel);
// {"type":"values","values":{"MODULE.PIN_POSITION": value...}}
std::string panelValuesJson(const Patch& patch, const PanelGraph& panel, const AudioGraph& graph);

}  // namespace pxcli
