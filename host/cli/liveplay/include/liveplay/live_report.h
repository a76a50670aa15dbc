// The end of a live run, as play and patch --live print it: periods, xruns, the
// callback's share of the period, the calls the callback must not make, by module, and
// the modules' output states.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "jack_session.h"
#include "liveplay/graph_processor.h"

namespace pxcli {

// [ui] Whether the callback made any watched call. `word` ("play") begins the first line.
bool printLiveReport(std::ostream& out, const std::string& word,
                     const pxlive::SessionReport& report,
                     const std::vector<std::pair<std::string, const pxrt::Tally*>>& modules);

// [ui] Every module's output states over the run, and the host's findings, as patch reports them.
void printLiveStates(std::ostream& out, const Patch& patch, const GraphProcessor& processor);

}  // namespace pxcli
