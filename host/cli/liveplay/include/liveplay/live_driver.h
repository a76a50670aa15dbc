// The audio engine as a live run drives it: the JACK server plays it at its own pace, so
// the script waits for the wall clock, not for the engine, and what the user-interface
// side sends reaches the engine at its next period.
#pragma once

#include <cstdint>

#include "engine/audio_driver.h"

namespace pxcli {

class LiveDriver final : public AudioDriver {
public:
    // [ui] The server has played up to the wall clock already.
    void advanceTo(uint64_t) override {}
    // [ui] The next period takes what was sent.
    void deliverNow() override {}
    // [ui] The session closes the audio sides when it ends.
    void finish() override {}
};

}  // namespace pxcli
