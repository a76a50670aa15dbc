// zk_4Shaping answers a stream state change of INPUT by reporting OUTPUT's new state and
// only then switching routines, so the host never runs the new routine under the old state.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio_instance.h"
#include "loaded_plugin.h"
#include "module_row.h"

namespace {

constexpr int32_t kInput = 0;
constexpr int32_t kOutput = 1;

TEST(Zk4ShapingStateOrder, OutputStateBeforeTheRoutineSwitch) {
    const pxhost::PluginLibrary& utilkit = pxtest::plugin("utilkit");
    pxhost::AudioInstance host(utilkit, pxtest::moduleRow(utilkit, "zk_4Shaping"));
    ASSERT_TRUE(host.valid());
    host.open();
    const struct {
        state_type input;
        state_type output;
    } changes[] = {{ST_STOP, ST_ONE_OFF}, {ST_RUN, ST_RUN}, {ST_ONE_OFF, ST_ONE_OFF}};
    for (const auto& c : changes) {
        SCOPED_TRACE("INPUT " + std::to_string(c.input));
        host.clearLog();
        host.setInputState(kInput, c.input);
        host.run(0);
        std::vector<std::pair<int32_t, int32_t>> seen;  // (code, index or state)
        for (const pxhost::HostCall& call : host.log()) {
            if (call.code == HOST_SET_PIN_STATUS) {
                EXPECT_EQ(call.index, kOutput);
                seen.emplace_back(call.code, call.value);
            } else if (call.code == HOST_PROCESS_CHANGED) {
                seen.emplace_back(call.code, 0);
            }
        }
        const std::vector<std::pair<int32_t, int32_t>> expected{{HOST_SET_PIN_STATUS, c.output},
                                                                {HOST_PROCESS_CHANGED, 0}};
        EXPECT_EQ(seen, expected);
    }
}

// A state outside ST_STOP..ST_RUN is no decision: nothing is reported, nothing switched.
TEST(Zk4ShapingStateOrder, UnknownInputStateChangesNothing) {
    const pxhost::PluginLibrary& utilkit = pxtest::plugin("utilkit");
    for (const int32_t state : {3, -1}) {
        SCOPED_TRACE("INPUT state " + std::to_string(state));
        pxhost::AudioInstance host(utilkit, pxtest::moduleRow(utilkit, "zk_4Shaping"));
        host.open();
        const PXProcessEntry routine = host.record()->process_entry;
        host.clearLog();
        host.setInputState(kInput, static_cast<state_type>(state));
        host.run(0);
        EXPECT_EQ(host.count(HOST_SET_PIN_STATUS), 0u);
        EXPECT_EQ(host.count(HOST_PROCESS_CHANGED), 0u);
        EXPECT_EQ(host.record()->process_entry, routine);
    }
}

}  // namespace
