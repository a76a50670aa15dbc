// What `play` and `patch --live` share: the session's options from the command line, and
// the run itself (--set, "set" lines on standard input, the script, the JACK session and
// its end report).
#pragma once

#include <cstdint>
#include <optional>

#include "arguments.h"
#include "jack_session.h"
#include "liveplay/file_source.h"
#include "liveplay/graph_processor.h"

namespace pxcli {

pxlive::SessionOptions liveSessionOptions(const Arguments& args);

// Plays `processor` with `options` until IN ends, --seconds pass or Ctrl-C, then prints the report.
// `module` names the one module whose pins settings name ("PIN=VALUE"); without it a setting
// names its module too ("MODULE.PIN=VALUE", `setting_form`). Answers the exit status.
int runLive(const Arguments& args, const pxlive::SessionOptions& options, const char* command,
            const Patch& patch, GraphProcessor& processor, FileSource* source,
            std::optional<int32_t> module, const char* setting_form);

}  // namespace pxcli
