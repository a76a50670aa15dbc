// What `play` and `patch --live` share: the session's options from the command line, and
// the run itself (--set, "set" lines on standard input, the script, the JACK session and
// its end report).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "commands/arguments.h"
#include "engine/panel_graph.h"
#include "jack_session.h"
#include "liveplay/file_source.h"
#include "liveplay/graph_processor.h"

namespace pxcli {

pxlive::SessionOptions liveSessionOptions(const Arguments& args);

// What a live run serves on the main thread besides its own input (a panel page).
struct LiveExtras {
    // [ui] Often while the server plays, `now_ms` since the start, once the script (if
    // any) has played; true ends the run.
    std::function<bool(int64_t now_ms)> poll;
    // [ui] After the run, once the audio side has closed, before the report.
    std::function<void()> end;
};

// Plays `processor` with `options` until IN ends, --seconds pass or Ctrl-C, then prints the report.
// `panel` holds the modules' GUI sides (sharing the processor's exchange), which the
// script and a page drive on the main thread.
// `module` names the one module whose pins settings name ("PIN=VALUE"); without it a setting
// names its module too ("MODULE.PIN=VALUE", `setting_form`). Answers the exit status.
int runLive(const Arguments& args, const pxlive::SessionOptions& options, const char* command,
            const Patch& patch, GraphProcessor& processor, FileSource* source,
            std::optional<int32_t> module, const char* setting_form, PanelGraph& panel,
            const LiveExtras& extras = {});

}  // namespace pxcli
