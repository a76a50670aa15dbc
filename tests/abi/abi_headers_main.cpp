// Uses the boundary layer in constant expressions, which the language standard of the
// including program must allow.
#include "px_abi.h"

static_assert(px_find_choice("OFF=0,ON=1", "ON") == 1);
static_assert(!px_find_choice("OFF=0,ON=1", "2"));
static_assert(px_choices_well_formed("Left 2 Right=0,Right 2 Left=1"));
static_assert(!px_has_audio_side_pin(IO_UI_COMMUNICATION));
static_assert(px_has_audio_side_pin(IO_UI_COMMUNICATION | IO_UI_AND_DSP));
static_assert(px::clock_sub(INT32_MIN, INT32_MAX) == 1);

int main() { return 0; }
