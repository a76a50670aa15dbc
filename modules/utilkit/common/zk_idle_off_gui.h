// GUI side of the modules whose work is all on the audio side: it only makes sure
// the host sends it no idle requests.
#pragma once

#include "PXGUI_base.h"

class ZkIdleOffGui : public PXGUI_base {
public:
    using PXGUI_base::PXGUI_base;
    ~ZkIdleOffGui() override { SetIdle(false); }

    void Initialise(bool flag) noexcept override {
        SetIdle(false);
        PXGUI_base::Initialise(flag);
    }
    // Never requested, since idle stays off.
    bool OnIdle() noexcept override { return true; }
};
