// pxhost validate --json: the run's results as one JSON document. It holds no timings,
// so a replay with the same seed gives the same document.
#pragma once

#include <ostream>

#include "validate/results.h"

namespace pxcli::validate {

void writeJson(const RunRecord& run, const Totals& totals, std::ostream& out);

}  // namespace pxcli::validate
