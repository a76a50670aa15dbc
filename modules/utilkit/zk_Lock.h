// zk_Lock: the inactivity timer of zk_GStop under a second name; it behaves exactly
// as zk_GStop does.
#pragma once

#include "zk_GStop.h"

class DSP_zk_Lock final : public DSP_zk_GStop {
public:
    using DSP_zk_GStop::DSP_zk_GStop;

    static constexpr const char* kName = "zk_Lock";

    ~DSP_zk_Lock() override;
};

class GUI_zk_Lock final : public GUI_zk_GStop {
public:
    using GUI_zk_GStop::GUI_zk_GStop;
    ~GUI_zk_Lock() override;
};
