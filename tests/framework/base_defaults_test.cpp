// Requests and events that a module leaves to the base class do nothing: no host call,
// no change of routine, and the module goes on processing as before.
#include <gtest/gtest.h>

#include <string>

#include "audio_instance.h"
#include "loaded_plugin.h"
#include "module_row.h"

namespace {

TEST(BaseDefaults, ResumeGuiNotifyAndMidiDoNothingWhereNotOverridden) {
    const struct {
        const char* plugin;
        const char* module;
    } modules[] = {{"matrixdec", "ZK_Mid/SideToStereo-A"}, {"utilkit", "zk_4Shaping"}};
    for (const auto& m : modules) {
        SCOPED_TRACE(m.module);
        const pxhost::PluginLibrary& plugin = pxtest::plugin(m.plugin);
        pxhost::AudioInstance host(plugin, pxtest::moduleRow(plugin, m.module));
        host.open();
        host.setInputState(0, ST_RUN);
        host.run(16);
        const PXProcessEntry routine = host.record()->process_entry;
        host.clearLog();

        int token = 0;
        EXPECT_EQ(host.request(MOD_RESUME, 0), 0);
        EXPECT_EQ(host.request(MOD_RESUME, 3), 0) << "Resume, then VoiceReset(3)";
        EXPECT_EQ(host.request(MOD_GUI_NOTIFY, 1, 2, &token), 0);
        host.deliver(PxEvent{host.clock(), EV_MIDI, 0x90, 0x7F, 0, nullptr});
        for (const pxhost::HostCall& call : host.log()) {
            // Builds with checks ask the clock to check the event's time stamp.
            EXPECT_EQ(call.code, HOST_GET_SAMPLE_CLOCK);
        }
        EXPECT_EQ(host.record()->process_entry, routine);
        EXPECT_EQ(token, 0);

        host.run(16);
        EXPECT_FALSE(host.sleeping());
        EXPECT_TRUE(host.findings().empty());
    }
}

}  // namespace
