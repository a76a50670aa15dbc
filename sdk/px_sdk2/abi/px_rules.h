// Rules both sides apply to the same values, so that the host and the framework
// can never disagree on them.
#pragma once

#include <cstdint>

#include "px_codes.h"
#include "px_records.h"

// makeModule's kind: the audio side (PXMod_struct_base2) or the GUI side (PXGUI_struct_base).
inline constexpr int32_t kKindAudio = 1;
inline constexpr int32_t kKindGui = 2;

// GUIHOST_SET_IDLE's index. Off may be sent while idle is already off.
inline constexpr int32_t kIdleOff = 0;
inline constexpr int32_t kIdleOn = 1;

// GUI_INITIALISE's index that Initialise receives as true; every other index is false.
inline constexpr int32_t kInitialiseFlagTrue = 1;

// A description gets an audio-side pin (and an audio-side pin number) unless it is
// GUI-only: IO_UI_COMMUNICATION without IO_UI_AND_DSP. Pin numbers count only these
// descriptions, in description order, in HOST_GET_PIN_COUNT, in EV_PIN_STATUS events
// and in every HOST_... call that names a pin.
constexpr bool px_has_audio_side_pin(int32_t flags) {
    return (flags & IO_UI_COMMUNICATION) == 0 || (flags & IO_UI_AND_DSP) != 0;
}

// The last description repeats up to the host's pin count when it has an audio-side
// pin and IO_REPEATABLE; the repeated pins have no bound member.
constexpr bool px_repeats_last_pin(int32_t flags) {
    return px_has_audio_side_pin(flags) && (flags & IO_REPEATABLE) != 0;
}

// Every flag a pin description may carry; other bits mean nothing to the host.
inline constexpr int32_t kPxKnownPinFlags = IO_HOST_FLAG_4 | IO_REPEATABLE | IO_PRIVATE |
                                            IO_UI_COMMUNICATION | IO_UI_AND_DSP | IO_PATCH_STORE;

// A pin with IO_PATCH_STORE must also be IO_PRIVATE, an output, or IO_UI_COMMUNICATION.
constexpr bool px_follows_patch_store_rule(const PXPinProperties& p) {
    return (p.flags & IO_PATCH_STORE) == 0 || (p.flags & IO_PRIVATE) != 0 ||
           p.direction == DR_OUT || (p.flags & IO_UI_COMMUNICATION) != 0;
}
