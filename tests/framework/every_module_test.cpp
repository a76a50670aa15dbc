// Rules every module of the three plug-ins keeps, checked over all their registry rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "loaded_plugin.h"
#include "px_codes.h"

namespace {

// A host that passes no record for a pin description gets false, not a crash.
TEST(EveryModule, PinDescriptionWithoutARecordAnswersFalse) {
    for (const char* plugin : {"matrixdec", "matrixenc", "utilkit"}) {
        const pxhost::PluginLibrary& library = pxtest::plugin(plugin);
        const std::vector<pxhost::ModuleInfo> modules = library.modules();
        EXPECT_FALSE(modules.empty()) << plugin;
        for (const pxhost::ModuleInfo& module : modules) {
            SCOPED_TRACE(std::string(plugin) + " " + module.name);
            pxhost::AudioInstance audio(library, module.index);
            ASSERT_TRUE(audio.valid());
            for (const int32_t index : {0, 1, -1, 1000}) {
                EXPECT_EQ(audio.request(MOD_GET_PIN_PROPERTIES, index, 0, nullptr), 0) << index;
            }
        }
    }
}

}  // namespace
