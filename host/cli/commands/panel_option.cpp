/*
 * Settles whether a run has a panel and on which port, refusing panel options that this build or
 * the command line can't honour.
 */
#include "commands/panel_option.h"

#include "commands/option_table.h"
#include "text/cli_error.h"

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

// Dereferences without a test because the row's default "0" stands in when --port is left out.
uint16_t panelPort(const Arguments& args) { return static_cast<uint16_t>(*args.whole("port")); }

}  // namespace pxcli
