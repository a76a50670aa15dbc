// pxhost validate --junit FILE: the run's results as JUnit XML, the form CI systems show
// test results in. One test suite per plug-in, one test case per check of the plug-in
// and of each module; a plug-in that could not be validated is one failed case "load".
#pragma once

#include <ostream>

#include "validate/results.h"

namespace pxcli::validate {

void writeJunit(const RunRecord& run, std::ostream& out);

}  // namespace pxcli::validate
