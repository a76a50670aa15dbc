/*
 * Writes the text report of a finished run: a heading, each module's part in patch order, then the
 * findings of the panel graph. The states flag switches the heading and the output states;
 * findings are printed either way.
 */
#include "player/patch_report.h"

#include "plugins/pin_info.h"
#include "px_codes.h"
#include "text/text_format.h"

namespace pxcli {

void printModuleReport(std::ostream& out, const RenderReport& report,
                       const std::vector<PinInfo>& out_pins, const PatchModule* module,
                       bool states) {
    if (states) {
        if (module != nullptr) {
            out << "  " << module->name << " (" << module->info.name << ")\n";
            printStateReport(out, report, out_pins, "    ", "");
        } else {
            printStateReport(out, report, out_pins, "  ", "the module ");
        }
    }
    // With a module named lfo, a finding F is printed as "host finding: lfo: F"; without a module
    // the prefix is empty.
    const std::string named = module != nullptr ? module->name + ": " : "";
    for (const std::string& finding : repeatsCounted(report.findings)) {
        out << "  host finding: " << named << finding << '\n';
    }
}

void printPanelFindings(std::ostream& out, const PanelGraph& panel) {
    for (const std::string& finding : repeatsCounted(panel.findings())) {
        out << "  host finding: " << finding << '\n';
    }
}

void printPatchReport(std::ostream& out, const Patch& patch, const AudioGraph& graph,
                      const PanelGraph& panel, const PatchOutcome& outcome, bool states) {
    if (states) {
        out << "played " << patch.path;
        // Each empty path drops its own clause, so a run with an input and no output reads "played
        // P over IN: ...".
        if (!outcome.in_path.empty()) {
            out << " over " << outcome.in_path;
        }
        if (!outcome.out_path.empty()) {
            out << " into " << outcome.out_path;
        }
        out << ": " << outcome.played << " frames at " << shortNumber(outcome.sample_rate)
            << " Hz in blocks of " << outcome.block_size << '\n';
    }
    // The position m names the same module in the patch and in the graph's reports.
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        printModuleReport(out, graph.report(m), audioPins(module.pins, DR_OUT), &module, states);
    }
    printPanelFindings(out, panel);
}

}  // namespace pxcli
