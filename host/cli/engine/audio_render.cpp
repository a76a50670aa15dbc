/*
 * Picks a module's audio pins out of its pin list and prints what its outputs reported while it
 * played. The printer matches report entries to pins by position, so it needs the outputs in the
 * same pin order as the report.
 */
#include "engine/audio_render.h"

#include <algorithm>
#include <iterator>

#include "px_codes.h"
#include "text/text_format.h"

namespace pxcli {

std::vector<PinInfo> audioPins(const std::vector<PinInfo>& pins, int32_t direction) {
    std::vector<PinInfo> found;
    // GUI-only pins are left out even if they are audio, and copying in sequence keeps the pin
    // order that callers count by.
    std::copy_if(pins.begin(), pins.end(), std::back_inserter(found),
                 [direction](const PinInfo& p) {
                     return p.isAudio() && !p.guiOnly() && p.direction == direction;
                 });
    return found;
}

void printStateReport(std::ostream& out, const RenderReport& report,
                      const std::vector<PinInfo>& outputs, const std::string& indent,
                      const std::string& who) {
    // Entry k of the report belongs to outputs[k], so the report needs at least as many entries as
    // there are outputs.
    for (size_t k = 0; k < outputs.size(); ++k) {
        std::vector<std::string> changes;
        for (const RenderReport::StateChange& change : report.outputs[k].kept) {
            changes.push_back(stateName(change.state) + " at sample " +
                              std::to_string(change.sample));
        }
        const size_t more = report.outputs[k].more;
        out << indent << "output " << outputs[k].name << ": "
            << (changes.empty() ? std::string("no state reported") : joined(changes, ", "))
            << (more > 0 ? ", and " + std::to_string(more) + " more" : "") << '\n';
    }
    if (report.first_sleep) {
        out << indent << who << "first asked to sleep at sample " << *report.first_sleep << '\n';
    } else {
        out << indent << who << "never asked to sleep\n";
    }
}

}  // namespace pxcli
