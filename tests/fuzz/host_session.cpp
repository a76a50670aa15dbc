/*
 * Turns one input into a session: its first integer sets the host clock, then a flag before each
 * action sends it to the GUI or the audio driver until the bytes or the action limit run out. Both
 * drivers report into the same list of broken promises.
 */
#include "host_session.h"

#include "audio_driver.h"
#include "byte_reader.h"
#include "gui_driver.h"
#include "host_clock.h"

namespace pxfuzz {
namespace {

// Enough for any sequence worth trying; keeps each input quick.
constexpr int32_t kMaxActions = 1000;

}  // namespace

std::vector<std::string> playSession(const pxhost::PluginLibrary& plugin,
                                     std::span<const uint8_t> input, SessionTrace* trace) {
    std::vector<std::string> broken;
    ByteReader in(input);
    pxhost::HostClock::set(in.i32());
    {
        const auto module_count = static_cast<int32_t>(plugin.modules().size());
        AudioDriver audio(plugin, module_count, broken, trace);
        GuiDriver gui(plugin, broken, trace);
        for (int32_t action = 0; action < kMaxActions && !in.empty(); ++action) {
            if (in.flag()) {
                gui.act(in);
            } else {
                audio.act(in);
            }
            if (trace != nullptr) {
                trace->endStep();
            }
        }
        gui.closeAll();
        audio.closeAll();
        // Closing gets a digest of its own, after the actions' digests.
        if (trace != nullptr) {
            trace->endStep();
        }
    }
    return broken;
}

}  // namespace pxfuzz
