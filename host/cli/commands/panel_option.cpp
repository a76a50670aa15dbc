#include "commands/panel_option.h"

#include "cli_error.h"

namespace pxcli {

bool panelRequested(const Arguments& args) {
    const bool panel = args.flag("panel");
#ifndef PXHOST_PANEL
    if (panel) {
        throw UsageError("this pxhost was built without the panel (Boost was not found)");
    }
#endif
    if ((args.value("port") || args.flag("open")) && !panel) {
        throw UsageError("--port and --open are for --panel");
    }
    return panel;
}

}  // namespace pxcli
