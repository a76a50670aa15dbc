/*
 * Prints the outcome of a run: a header and the modules' output states when `states` is set, and
 * the host's findings either way. Modules come in the order of patch.modules, which is the order
 * they play in.
 */
#include "engine/patch_report.h"

#include "plugins/pin_info.h"
#include "px_codes.h"
#include "text/text_format.h"

namespace pxcli {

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
    // One index serves both patch.modules and graph.report, so the two must keep the same module
    // order.
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        const RenderReport& report = graph.report(m);
        if (states) {
            out << "  " << module.name << " (" << module.info.name << ")\n";
            printStateReport(out, report, audioPins(module.pins, DR_OUT), "    ", "");
        }
        for (const std::string& finding : repeatsCounted(report.findings)) {
            out << "  host finding: " << module.name << ": " << finding << '\n';
        }
    }
    // Panel findings belong to no single module here, so they follow the module loop without a
    // name.
    for (const std::string& finding : repeatsCounted(panel.findings())) {
        out << "  host finding: " << finding << '\n';
    }
}

}  // namespace pxcli
