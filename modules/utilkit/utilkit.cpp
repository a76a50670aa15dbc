// Registry of utilkit: one row per module, each with an audio side and a GUI side.
#include <array>

#include "PXModuleMain.h"
#include "zk_11Bools.h"
#include "zk_4Shaping.h"
#include "zk_BoolLabel.h"
#include "zk_Choke3.h"
#include "zk_DSPFloatScaler.h"
#include "zk_GStop.h"
#include "zk_Lock.h"
#include "zk_PeakHold.h"
#include "zk_TextPass2.h"
#include "zk_Tick.h"

namespace {

// The maker's address, shown as the about text of every row that gives none.
constexpr const char* kMakerAddress = "https://zk-modules.example.org";
constexpr int32_t kFlags = 512;
constexpr int32_t kFlags2 = 256;

// Name and id are the module's name, the about text the maker's address, unless given.
template <typename Audio, typename Gui>
constexpr PXModuleRow row(const char* id = Audio::kName, const char* about = kMakerAddress) {
    constexpr bool kWritesFlags = true;
    constexpr PXMakeAudio kMakeAudio = &px_make_audio<Audio>;
    constexpr PXMakeGui kMakeGui = &px_make_gui<Gui>;
    return {Audio::kName, id, about, kWritesFlags, kFlags, kFlags2, kMakeAudio, kMakeGui};
}

constexpr std::array kRows{
    row<DSP_zk_11Bools, GUI_zk_11Bools>(),
    row<DSP_zk_4Shaping, GUI_zk_4Shaping>(),
    row<DSP_zk_Tick, GUI_zk_Tick>(),
    // The one row whose id and about differ from the others' pattern.
    row<DSP_zk_PeakHold, GUI_zk_PeakHold>("zkPeakHold", DSP_zk_PeakHold::kName),
    row<DSP_zk_BoolLabel, GUI_zk_BoolLabel>(),
    row<DSP_zk_Choke3, GUI_zk_Choke3>(),
    row<DSP_zk_TextPass2, GUI_zk_TextPass2>(),
    row<DSP_zk_GStop, GUI_zk_GStop>(),
    row<DSP_zk_DSPFloatScaler, GUI_zk_DSPFloatScaler>(),
    row<DSP_zk_Lock, GUI_zk_Lock>(),
};

}  // namespace

PX_MODULE_MAIN(kRows)
