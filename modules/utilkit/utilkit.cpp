// Registry of utilkit: ten modules, each with an audio side and a GUI side.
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
#include "zk_Tick.h"
#include "zk_TextPass2.h"

namespace {

// The maker's address, shown as the about text of nine rows.
constexpr const char* kMakerAddress = "https://zk-modules.example.org";
constexpr int32_t kFlags = 512;
constexpr int32_t kFlags2 = 256;

template <typename Audio, typename Gui>
constexpr PXModuleRow row(const char* name, const char* id, const char* about) {
    return {name, id, about, true, kFlags, kFlags2, &px_make_audio<Audio>, &px_make_gui<Gui>};
}

constexpr const char* kName11Bools = "zk_11Bools";
constexpr const char* kName4Shaping = "zk_4Shaping";
constexpr const char* kNameTick = "zk_Tick";
constexpr const char* kNamePeakHold = "zk_PeakHold";
constexpr const char* kNameBoolLabel = "zk_BoolLabel";
constexpr const char* kNameChoke3 = "zk_Choke3";
constexpr const char* kNameTextPass2 = "zk_TextPass2";
constexpr const char* kNameGStop = "zk_GStop";
constexpr const char* kNameFloatScaler = "zk_DSPFloatScaler";
constexpr const char* kNameLock = "zk_Lock";

constexpr std::array<PXModuleRow, 10> kRows{{
    row<DSP_zk_11Bools, GUI_zk_11Bools>(kName11Bools, kName11Bools, kMakerAddress),
    row<DSP_zk_4Shaping, GUI_zk_4Shaping>(kName4Shaping, kName4Shaping, kMakerAddress),
    row<DSP_zk_Tick, GUI_zk_Tick>(kNameTick, kNameTick, kMakerAddress),
    // The one row whose id and about differ from the others' pattern.
    row<DSP_zk_PeakHold, GUI_zk_PeakHold>(kNamePeakHold, "zkPeakHold", kNamePeakHold),
    row<DSP_zk_BoolLabel, GUI_zk_BoolLabel>(kNameBoolLabel, kNameBoolLabel, kMakerAddress),
    row<DSP_zk_Choke3, GUI_zk_Choke3>(kNameChoke3, kNameChoke3, kMakerAddress),
    row<DSP_zk_TextPass2, GUI_zk_TextPass2>(kNameTextPass2, kNameTextPass2, kMakerAddress),
    row<DSP_zk_GStop, GUI_zk_GStop>(kNameGStop, kNameGStop, kMakerAddress),
    row<DSP_zk_DSPFloatScaler, GUI_zk_DSPFloatScaler>(kNameFloatScaler, kNameFloatScaler,
                                                        kMakerAddress),
    row<DSP_zk_Lock, GUI_zk_Lock>(kNameLock, kNameLock, kMakerAddress),
}};

}  // namespace

PX_MODULE_MAIN(kRows)
