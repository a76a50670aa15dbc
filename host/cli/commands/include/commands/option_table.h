// Every option of every command, one row each: the parser reads and bounds values by these
// rows, and --help, the manual page and the shell completion print them.
#pragma once

#include <cstdint>
#include <optional>

#include "commands/arguments.h"

namespace pxcli {

// Options of the commands that play: render, run, patch, play, tone.
extern const OptionUsage kSetPinOption;
extern const OptionUsage kSetModulePinOption;
extern const OptionUsage kBlockOption;
extern const OptionUsage kRateOption;
extern const OptionUsage kInputRateOption;
extern const OptionUsage kBitsOption;
extern const OptionUsage kDitherOption;
extern const OptionUsage kNoDitherOption;
extern const OptionUsage kStreamTypeOption;
extern const OptionUsage kStrictOutputOption;
extern const OptionUsage kStrictRealtimeOption;
extern const OptionUsage kJsonOption;
extern const OptionUsage kScriptOption;
extern const OptionUsage kSecondsOption;
extern const OptionUsage kInPlaceOption;
extern const OptionUsage kThreadsOption;
extern const OptionUsage kPanelOption;
extern const OptionUsage kPortOption;
extern const OptionUsage kOpenOption;
extern const OptionUsage kLiveOption;
extern const OptionUsage kClientNameOption;
extern const OptionUsage kConnectOption;
extern const OptionUsage kLoopOption;

// tone's.
extern const OptionUsage kToneSecondsOption;
extern const OptionUsage kChannelsOption;
extern const OptionUsage kLevelOption;
extern const OptionUsage kFrequencyOption;
extern const OptionUsage kSweepOption;
extern const OptionUsage kNoiseOption;

// plot's.
extern const OptionUsage kFromOption;
extern const OptionUsage kToOption;
extern const OptionUsage kPointsOption;
extern const OptionUsage kScaleOption;
extern const OptionUsage kAddInputOption;

// inspect's, list's and pins'.
extern const OptionUsage kFramesOption;
extern const OptionUsage kAgainstOption;
extern const OptionUsage kListTimeoutOption;
extern const OptionUsage kMarkdownOption;

// validate's.
extern const OptionUsage kSeedOption;
extern const OptionUsage kValidateStrictOption;
extern const OptionUsage kQuickOption;
extern const OptionUsage kInProcessOption;
extern const OptionUsage kSkipOption;
extern const OptionUsage kOnlyOption;
extern const OptionUsage kModuleOption;
extern const OptionUsage kCheckTimeoutOption;
extern const OptionUsage kBudgetOption;
extern const OptionUsage kJunitOption;
extern const OptionUsage kListChecksOption;

// --bits as the sound writer takes it: nothing for the format's own.
std::optional<int32_t> sampleBits(const Arguments& args);

}  // namespace pxcli
