// How matrixdec and matrixenc answer an input stream state change: what they report,
// in which order, and which routine they choose, for the cases a slip in the decision
// or in its order would get wrong.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio_instance.h"
#include "loaded_plugin.h"

namespace {

using pxhost::AudioConfig;
using pxhost::AudioInstance;

constexpr int32_t kBlock = 64;
constexpr int32_t kAt = 10;  // sample of the block at which the events come
constexpr const char* kPlugins[] = {"matrixdec", "matrixenc"};

AudioConfig smallBlocks() {
    AudioConfig config;
    config.block_size = kBlock;
    return config;
}

// An opened module with the clock at sample kAt of its first block.
void openAtSampleTen(AudioInstance& host) {
    host.open();
    host.run(kAt);
}

// A stream state change of input `pin`, delivered now.
void deliverState(AudioInstance& host, int32_t pin, state_type state) {
    host.setInputState(pin, state);
    host.run(0);
}

// (code, index) of the output-state reports and routine switches, in order.
std::vector<std::pair<int32_t, int32_t>> decisions(const AudioInstance& host) {
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (const pxhost::HostCall& call : host.log()) {
        if (call.code == HOST_SET_PIN_STATUS || call.code == HOST_PROCESS_CHANGED) {
            seen.emplace_back(call.code, call.index);
        }
    }
    return seen;
}

TEST(MatrixStateDecisions, OutputsInPinOrderThenTheRoutineSwitch) {
    const std::vector<std::pair<int32_t, int32_t>> expected{
        {HOST_SET_PIN_STATUS, 2}, {HOST_SET_PIN_STATUS, 3}, {HOST_PROCESS_CHANGED, 0}};
    for (const char* plugin : kPlugins) {
        SCOPED_TRACE(plugin);
        AudioInstance host(pxtest::plugin(plugin), 0, smallBlocks());
        openAtSampleTen(host);
        host.buffer(0)[kAt] = 0.5f;
        host.buffer(1)[kAt] = 0.25f;

        // Full rate to counting: both inputs constant and non-zero.
        host.clearLog();
        deliverState(host, 0, ST_STOP);
        EXPECT_EQ(decisions(host), expected);
        // Counting back to full rate.
        host.clearLog();
        deliverState(host, 1, ST_RUN);
        EXPECT_EQ(decisions(host), expected);

        // Each report carries a clock the module has just asked for.
        const auto& log = host.log();
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].code == HOST_SET_PIN_STATUS) {
                ASSERT_GT(i, 0u);
                EXPECT_EQ(log[i - 1].code, HOST_GET_SAMPLE_CLOCK) << "call " << i;
                EXPECT_EQ(static_cast<uint32_t>(log[i].ptr), static_cast<uint32_t>(kAt));
            }
        }
        EXPECT_TRUE(host.findings().empty());
    }
}

// A one-off input carrying 0.0 beside a running one: the one-off is the last event, so
// its own branch of the decision is the one that has to see the zero.
TEST(MatrixStateDecisions, OneOffZeroBesideARunningInputCountsDownToSleep) {
    const struct {
        int32_t running;
        int32_t one_off;
        float one_off_sample;
        state_type reported;
    } cases[] = {
        {0, 1, 0.0f, ST_ONE_OFF},
        {1, 0, 0.0f, ST_ONE_OFF},
        {0, 1, -0.0f, ST_ONE_OFF},
        {1, 0, 0.7f, ST_RUN},  // a non-zero one-off leaves the running input in charge
    };
    for (const char* plugin : kPlugins) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(plugin) + ": one-off on pin " + std::to_string(c.one_off) +
                         " carrying " + std::to_string(c.one_off_sample));
            AudioInstance host(pxtest::plugin(plugin), 0, smallBlocks());
            openAtSampleTen(host);
            host.buffer(c.running)[kAt] = 0.5f;
            host.buffer(c.one_off)[kAt] = 0.25f;
            deliverState(host, c.running, ST_RUN);
            ASSERT_EQ(host.pin(2).out_state, ST_RUN);

            host.buffer(c.one_off)[kAt] = c.one_off_sample;
            deliverState(host, c.one_off, ST_ONE_OFF);
            EXPECT_EQ(host.pin(2).out_state, c.reported);
            EXPECT_EQ(host.pin(3).out_state, c.reported);
            host.run(kBlock);
            EXPECT_EQ(host.sleeping(), c.reported == ST_ONE_OFF)
                << "a constant result sleeps after one block";
        }
    }
}

}  // namespace
