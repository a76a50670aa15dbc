// The panel page: HTML with its style and script inline, nothing fetched from elsewhere.
#pragma once

#include <string>

namespace pxcli {

// The parts, each in a file of its own.
extern const char* const kPanelStyle;
extern const char* const kPanelScript;

// Built once; called on the panel server's thread.
const std::string& panelPage();

}  // namespace pxcli
