// The worked example module through the reference host: the product, the output's
// stream state, and sleeping once the product is constant.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "audio_instance.h"
#include "loaded_plugin.h"

namespace {

// Pin positions in the module. kBlock serves as the host's block size, the number of samples
// filled and the length of the run, so one run covers exactly one block.
constexpr int32_t kInput = 0;
constexpr int32_t kGain = 1;
constexpr int32_t kOutput = 2;
constexpr int32_t kBlock = 32;

TEST(ExampleGain, OutputIsInputTimesGainAndSleepsWhenConstant) {
    // Only a running input keeps the module awake. With a stopped or one-off input and a fixed
    // gain the product is constant, so one block is enough before it sleeps.
    const struct {
        const char* what;
        bool in_place;
        state_type input;
        bool sleeps;
    } cases[] = {
        {"running input", false, ST_RUN, false},
        {"running input, in place", true, ST_RUN, false},
        {"stopped input", false, ST_STOP, true},
        {"one-off input", false, ST_ONE_OFF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pxhost::AudioConfig config;
        config.block_size = kBlock;
        config.in_place = c.in_place;
        pxhost::AudioInstance host(pxtest::plugin("example"), 0, config);
        host.open();
        ASSERT_EQ(host.pinCount(), 3);
        // Read before any value is set, so this is the gain the module opens with.
        EXPECT_EQ(host.memberFloat(kGain), 1.0f) << "the default text";

        host.setValueFloat(kGain, -2.5f);
        host.setInputState(kInput, c.input);
        std::fill_n(host.buffer(kInput), kBlock, 0.5f);
        host.run(kBlock);
        EXPECT_EQ(host.pin(kOutput).out_state, c.input == ST_RUN ? ST_RUN : ST_ONE_OFF);
        // 0.5 * -2.5 is exactly -1.25 in binary, so no tolerance is needed. The last sample is
        // checked because it is reached only if the whole block was processed.
        EXPECT_EQ(host.buffer(kOutput)[kBlock - 1], -1.25f);
        EXPECT_EQ(host.sleeping(), c.sleeps);
        EXPECT_TRUE(host.findings().empty());
    }
}

}  // namespace
