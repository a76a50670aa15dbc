#include "engine/patch_report.h"

#include <cmath>

#include "plugins/pin_info.h"
#include "px_codes.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

void printStates(std::ostream& out, const PatchModule& module, const RenderReport& report) {
    const std::vector<PinInfo> outputs = audioPins(module.pins, DR_OUT);
    for (size_t k = 0; k < outputs.size(); ++k) {
        std::vector<std::string> changes;
        for (const RenderReport::StateChange& change : report.outputs[k].kept) {
            changes.push_back(stateName(change.state) + " at sample " +
                              std::to_string(change.sample));
        }
        const size_t more = report.outputs[k].more;
        out << "    output " << outputs[k].name << ": "
            << (changes.empty() ? std::string("no state reported") : joined(changes, ", "))
            << (more > 0 ? ", and " + std::to_string(more) + " more" : "") << '\n';
    }
    if (report.first_sleep) {
        out << "    first asked to sleep at sample " << *report.first_sleep << '\n';
    } else {
        out << "    never asked to sleep\n";
    }
}

}  // namespace

std::string nonFiniteText(const StreamTotals& totals) {
    const RenderReport::NonFinite& first = *totals.first_non_finite;
    return "output channel " + std::to_string(first.output) + " is " +
           (std::isnan(first.value) ? "NaN" : "infinite") + " at frame " +
           std::to_string(first.frame) + "; " + std::to_string(totals.non_finite) +
           (totals.non_finite == 1 ? " sample is" : " samples are") + " not finite in all";
}

void printPatchReport(std::ostream& out, const Patch& patch, const AudioGraph& graph,
                      const PanelGraph& panel, const PatchOutcome& outcome, bool states) {
    if (states) {
        out << "played " << patch.path;
        if (!outcome.in_path.empty()) {
            out << " over " << outcome.in_path;
        }
        if (!outcome.out_path.empty()) {
            out << " into " << outcome.out_path;
        }
        out << ": " << outcome.played << " frames at " << shortNumber(outcome.sample_rate)
            << " Hz in blocks of " << outcome.block_size << '\n';
    }
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        const RenderReport& report = graph.report(m);
        if (states) {
            out << "  " << module.name << " (" << module.info.name << ")\n";
            printStates(out, module, report);
        }
        for (const std::string& finding : report.findings) {
            out << "  host finding: " << module.name << ": " << finding << '\n';
        }
    }
    for (const std::string& finding : panel.findings()) {
        out << "  host finding: " << finding << '\n';
    }
}

}  // namespace pxcli
