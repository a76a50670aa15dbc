/*
 * Turns a session's counters and the graph's module reports into the closing text of a live run.
 * The callback's calls are gathered per tally into one phrase, and an empty phrase means that
 * tally has nothing to show. The same phrases decide both which "real-time" lines are printed and
 * what the caller gets back. Module states are printed separately, pairing patch and processor by
 * module index.
 */
#include "liveplay/live_report.h"

#include <iomanip>
#include <sstream>

#include "player/patch_report.h"
#include "px_codes.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

// Takes a fraction of the period, not a percentage: 0.1234 becomes "12.3 %", and a callback that
// overran its period reads above 100.
std::string percent(double share) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << share * 100.0 << " %";
    return text.str();
}

// The calls of one tally, or empty.
std::string callsOf(const pxrt::Tally& tally) {
    std::string text;
    for (const auto kind : {pxrt::CallKind::kAllocation, pxrt::CallKind::kLock,
                            pxrt::CallKind::kSleep, pxrt::CallKind::kIo}) {
        const std::string some = pxrt::describe(tally, kind);
        // The separator goes in only when both sides hold text, so kinds that never occurred leave
        // no stray comma at the start, middle or end.
        text += (text.empty() || some.empty() ? "" : ", ") + some;
    }
    return text;
}

}  // namespace

bool printLiveReport(std::ostream& out, const std::string& word,
                     const pxlive::SessionReport& report,
                     const std::vector<std::pair<std::string, const pxrt::Tally*>>& modules) {
    out << word << ": " << report.frames << " frames in ";
    // Only the first entry spells out "periods": entries of 40 periods at 1024 and 2 at 512 read
    // "40 periods of 1024 frames, 2 of 512 frames".
    for (size_t k = 0; k < report.periods.size(); ++k) {
        out << (k == 0 ? "" : ", ") << report.periods[k].periods
            << (k == 0 ? " periods of " : " of ") << report.periods[k].frames << " frames";
    }
    if (report.periods.empty()) {
        out << "no period";
    }
    if (report.other_periods > 0) {
        out << ", " << report.other_periods << " of other sizes";
    }
    out << " at " << report.sample_rate << " Hz, " << report.xruns << " xruns, " << report.underruns
        << " periods the reader had not filled\n"
        << "callback: median " << percent(report.median) << ", 99th percentile "
        << percent(report.p99) << ", worst " << percent(report.worst) << " of the period\n";
    bool any = false;
    for (const auto& [name, tally] : modules) {
        const std::string calls = callsOf(*tally);
        if (!calls.empty()) {
            out << "real-time: " << name << " calls " << calls << " in the callback\n";
            any = true;
        }
    }
    if (const std::string calls = callsOf(report.host); !calls.empty()) {
        out << "real-time: the host calls " << calls << " in the callback\n";
        any = true;
    }
    // Tested before the all-clear line, because empty tallies prove nothing when the calls are not
    // being watched.
    if (!pxrt::interposed()) {
        out << "real-time: not watched in this build (a sanitizer takes the C library's "
               "functions over)\n";
    } else if (!any) {
        out << "real-time: nothing allocated, locked, slept or did I/O in the callback\n";
    }
    return any;
}

void printLiveStates(std::ostream& out, const Patch& patch, const GraphProcessor& processor) {
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        // Index m must mean the same module in the patch and in the processor; report() throws
        // std::out_of_range if the processor holds fewer modules.
        printModuleReport(out, processor.report(m), audioPins(module.pins, DR_OUT), &module, true);
    }
}

}  // namespace pxcli
