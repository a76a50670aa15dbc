#include "zk_Lock.h"

// Out of line so that each class's virtual table has this one file as its home.
DSP_zk_Lock::~DSP_zk_Lock() = default;
GUI_zk_Lock::~GUI_zk_Lock() = default;
