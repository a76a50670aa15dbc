// One validate report of two runs: the 64-bit pxhost's over its own files and the 32-bit
// pxhost's over the Windows and 32-bit Linux files of the same command.
#pragma once

#include <string>

namespace pxcli {

// The JUnit documents in files `own` and `foreign` as one document in `output`: both runs'
// suites, their counts added, written whole or not at all; throws CliError when `output`
// cannot be written. The two files are removed.
void mergeJunitFiles(const std::string& own, const std::string& foreign, const std::string& output);

// The JSON documents of validate --json in `own` and `foreign` as one document: both runs'
// plug-ins, the modules neither run matched, the summaries added (passed when both
// passed). Answers the document's text; the seed and level are the first run's.
std::string mergeJsonTexts(const std::string& own, const std::string& foreign);

}  // namespace pxcli
