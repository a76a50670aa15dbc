// Script steps between block boundaries and across the host clock's wrap: the modules
// hear the file's samples where they process them, so a script that sets nothing leaves
// the output as the unscripted run has it.
#include <limits>

#include "engine_fixture.h"
#include "px_clock_hook.h"

namespace pxtest {
namespace {

TEST_F(EngineTest, ScriptStepsInsideBlocksLeaveTheOutputAlone) {
    const pxcli::Patch patch = this->patch(kChain);
    const std::string in = input(3000, 2, [](size_t frame, int32_t channel) {
        return static_cast<float>(((frame + 1) * (channel == 0 ? 7 : 13)) % 101) / 50.0f - 1.0f;
    });
    struct Case {
        const char* name;
        std::string script;
        int32_t clock_start;
        int32_t block;
    };
    constexpr int32_t kNearWrap = std::numeric_limits<int32_t>::max() - 20;
    const Case cases[] = {
        {"one step at sample 48", "at 1\n", 0, 512},
        {"steps off every boundary", "at 1\nat 3\nat 17\nat 40\n", 0, 512},
        {"odd block", "at 1\nat 22\n", 0, 333},
        {"idle across the clock's wrap", "at 3\nidle 50 every 7\n", kNearWrap, 512},
    };
    const Played plain = play(patch, in, {});
    ASSERT_EQ(plain.samples.size(), 6000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayOptions options;
        options.script = c.script;
        options.clock_start = c.clock_start;
        options.block = c.block;
        EXPECT_EQ(play(patch, in, options).samples, plain.samples);
    }
}

// Idle steps count the script's time, not the wrapping clock: they end where they should
// and never step backwards.
TEST_F(EngineTest, IdleAcrossTheClockWrapEndsOnTime) {
    const pxcli::Patch patch = this->patch(kChain);
    const std::string in = input(48000, 2, [](size_t, int32_t) { return 0.25f; });
    PlayOptions options;
    options.script = "idle 100 every 30\n";
    options.clock_start = std::numeric_limits<int32_t>::max() - 45;
    const Played played = play(patch, in, options);
    EXPECT_EQ(played.samples.size(), 96000u);
    const int32_t end = px::clock_add(options.clock_start, 100);
    EXPECT_NE(played.timeline.find(std::to_string(end) + " ms  >      end"), std::string::npos)
        << played.timeline;
}

}  // namespace
}  // namespace pxtest
