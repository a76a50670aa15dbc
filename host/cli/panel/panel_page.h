// The panel's page: HTML, CSS and JavaScript in one text, served from the binary.
#pragma once

namespace pxcli {

extern const char* const kPanelPage;

}  // namespace pxcli
