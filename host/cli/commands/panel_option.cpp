/*
 * Turns the panel's flags into checked values and throws a usage error for a combination that this
 * build or command line cannot serve.
 */
#include "commands/panel_option.h"

#include "cli_error.h"

namespace pxcli {
namespace {

constexpr int64_t kMaxPort = 65535;

}  // namespace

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

uint16_t panelPort(const Arguments& args) {
    // The range check keeps the value within 0 to 65535, so the cast loses nothing.
    return static_cast<uint16_t>(args.integer("port", 0, 0, kMaxPort));
}

}  // namespace pxcli
