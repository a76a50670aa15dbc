/*
 * Closes a run's files: warns of a truncated input, reports samples that are not finite, then has
 * clipping reported and the writer finished. The order matters, because under `strict` a
 * non-finite sample throws before the writer is finished.
 */
#include "engine/run_output.h"

#include <cmath>
#include <iostream>

#include "io/output_rules.h"
#include "text/cli_error.h"

namespace pxcli {
namespace {

// "output Left (channel 0) is NaN at frame 12; 3 samples are not finite in all".
std::string nonFiniteText(const StreamTotals& totals, const std::vector<std::string>& names) {
    // Needs first_non_finite to be set, which the caller tests.
    const RenderReport::NonFinite& first = *totals.first_non_finite;
    const std::string channel = "channel " + std::to_string(first.output);
    return "output " +
           (first.output < names.size() ? names[first.output] + " (" + channel + ")" : channel) +
           " is " + (std::isnan(first.value) ? "NaN" : "infinite") + " at frame " +
           std::to_string(first.frame) + "; " + std::to_string(totals.non_finite) +
           (totals.non_finite == 1 ? " sample is" : " samples are") + " not finite in all";
}

}  // namespace

void finishRunFiles(const RunFiles& files, const StreamTotals& totals) {
    const std::string warning = files.command + ": warning: ";
    // Only a warning, even under `strict`.
    if (files.reader != nullptr && files.reader->truncated()) {
        std::cerr << warning << files.in_path << " is shorter than its header says; " << files.verb
                  << " the " << files.reader->framesRead() << " frames found\n";
    }
    if (totals.first_non_finite) {
        if (files.strict) {
            throw CliError(nonFiniteText(totals, files.output_names));
        }
        std::cerr << warning << nonFiniteText(totals, files.output_names) << '\n';
    }
    // A run without a writer needs no format, which is read only here.
    if (files.writer != nullptr) {
        reportClipped(*files.writer, *files.format, files.strict, files.command);
        files.writer->finish();
    }
}

}  // namespace pxcli
