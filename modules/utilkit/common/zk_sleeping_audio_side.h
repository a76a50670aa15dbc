// The audio side of a module whose work is all on the GUI side: every pin lives
// between the GUI side and the host, so the audio side only describes the pins and
// asks to sleep at every processing call.
#pragma once

#include "PXModule_base.h"

class ZkSleepingAudioSide : public PXModule_base {
public:
    using PXModule_base::PXModule_base;

    // [audio] process_sleep, then the base open.
    void open() noexcept override {
        setSubProcess<&PXModule_base::process_sleep>();
        PXModule_base::open();
    }
};
