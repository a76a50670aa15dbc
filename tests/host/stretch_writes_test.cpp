// The reference host's watch on processing calls made directly (processStretch), as the fuzz
// programs make them: a sample written outside the stretch is reported, as it is for run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "audio_instance.h"
#include "loaded_plugin.h"
#include "module_row.h"

namespace {

// Writes one sample past every stretch.
constexpr const char* kOverrun = "faulty_overrun";
constexpr int32_t kBlock = 64;
constexpr int32_t kInput = 0;
constexpr int32_t kOutput = 1;

struct Stretch {
    int32_t start;
    int32_t count;
    const char* finding;
    bool guards_intact;  // false when the stray sample lies past the block
};

TEST(StretchWrites, DirectCallsAreWatched) {
    const Stretch cases[] = {
        {0, 10, "pin 1 \"Out\": sample 10 written outside the stretch [0, 10)", true},
        {54, 10, "pin 1 \"Out\": sample 64 written outside the stretch [54, 64)", false},
    };
    for (const Stretch& c : cases) {
        SCOPED_TRACE(c.finding);
        pxhost::AudioConfig config;
        config.block_size = kBlock;
        config.check_stretch_writes = true;
        const pxhost::PluginLibrary& faulty = pxtest::fixture("faulty");
        pxhost::AudioInstance host(faulty, pxtest::moduleRow(faulty, kOverrun), config);
        host.open();
        // The overrun copies the input: a value the output does not hold yet shows.
        std::fill_n(host.buffer(kInput), kBlock, 0.5f);
        host.processStretch(c.start, c.count);
        EXPECT_EQ(host.findings(), std::vector<std::string>{c.finding});
        EXPECT_EQ(host.guardsIntact(kOutput), c.guards_intact);
    }
}

}  // namespace
