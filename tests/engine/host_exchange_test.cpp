// The exchange between the engine's two threads: each ring hands over every item once, in
// order, across threads; a full ring refuses and counts, never waits or grows, and a
// script's timeline says what was dropped.
#include "engine/host_exchange.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "engine/audio_driver.h"
#include "engine_fixture.h"
#include "player/patch_script.h"

namespace pxtest {
namespace {

TEST(HostExchange, AFullRingRefusesAndCountsWhatItDrops) {
    pxcli::HostExchange exchange({3, 2, 1});
    for (int32_t bits = 0; bits < 5; ++bits) {
        EXPECT_EQ(exchange.toAudio({0, 0, bits}), bits < 3) << bits;
        EXPECT_EQ(exchange.toPanel({1, 0, bits}), bits < 2) << bits;
        EXPECT_EQ(exchange.note({2, {}}), bits < 1) << bits;
    }
    const pxcli::HostExchange::Overflows lost = exchange.overflows();
    EXPECT_EQ(lost.to_audio, 2u);
    EXPECT_EQ(lost.to_panel, 3u);
    EXPECT_EQ(lost.notes, 4u);
    pxcli::PinValue value;
    for (int32_t bits = 0; bits < 3; ++bits) {
        ASSERT_TRUE(exchange.takeForAudio(value));
        EXPECT_EQ(value.bits, bits) << "oldest first";
    }
    EXPECT_FALSE(exchange.takeForAudio(value));
    // Emptied, the ring takes as much again: the room is reused, not used up.
    for (int32_t bits = 0; bits < 3; ++bits) {
        EXPECT_TRUE(exchange.toAudio({0, 0, bits}));
    }
    pxcli::AudioNote note;
    EXPECT_TRUE(exchange.takeNote(note));
    EXPECT_EQ(note.module, 2);
    EXPECT_FALSE(exchange.takeNote(note));
}

// Across threads: the audio thread sees each value once, in order, however the two
// interleave.
TEST(HostExchange, EachValueCrossesOnceInOrderBetweenTwoThreads) {
    constexpr int32_t kValues = 100000;
    pxcli::HostExchange exchange({16, 16, 1});
    int32_t wrong = -1;  // the first value out of order, if any
    std::thread audio([&exchange, &wrong] {
        exchange.roles().bindAudio();
        pxcli::PinValue value;
        for (int32_t expected = 0; expected < kValues;) {
            if (exchange.takeForAudio(value)) {
                if (value.bits != expected && wrong < 0) {
                    wrong = expected;
                }
                ++expected;
            }
        }
    });
    for (int32_t i = 0; i < kValues;) {
        i += exchange.toAudio({0, 0, i}) ? 1 : 0;
    }
    audio.join();
    EXPECT_EQ(wrong, -1);
}

// A choke changing its output every few milliseconds (after its first on phase, five
// seconds long, taken before the patch's periods were set) notes more in one stretch than
// a ring of two holds: the timeline keeps the two and says how many it lost.
TEST_F(EngineTest, AScriptsTimelineSaysWhatTheFullExchangeDropped) {
    const pxcli::Patch patch = this->patch(
        "[modules.choke]\nplugin = \"utilkit\"\nmodule = \"zk_Choke3\"\n"
        "set = { \"On Period (S)\" = 0.002, \"Off Period (S)\" = 0.003 }\n");
    std::istringstream text("at 5100\n");
    std::vector<pxcli::ScriptStep> steps = pxcli::parseScript(text);
    pxcli::resolvePatchScript(steps, patch, true);
    pxcli::PatchPlay play;
    play.setup.sample_rate = static_cast<float>(kRate);
    play.setup.block_size = 512;
    play.setup.notes = true;
    pxcli::HostExchange exchange({16, 16, 2});
    pxcli::AudioGraph graph(patch, play.setup, exchange);
    pxcli::PanelGraph panel(patch, exchange);
    pxcli::PatchStream stream(graph, nullptr, nullptr, std::nullopt);
    const auto driver = pxcli::AudioDriver::make(stream, graph, false);
    std::ostringstream timeline;
    pxcli::PatchScript script(
        timeline, patch, play, panel,
        [&graph](int32_t module, int32_t pin) { return graph.memberValue(module, pin); }, *driver,
        exchange);
    script.flush();
    for (const pxcli::ScriptStep& step : steps) {
        script.execute(step);
    }
    driver->finish();
    const uint64_t lost = exchange.overflows().notes;
    EXPECT_GT(lost, 30u) << "a change every 2.5 ms for 100 ms";
    EXPECT_NE(timeline.str().find("the exchange between the threads was full: " +
                                  std::to_string(lost) + " notes, 0 values dropped so far"),
              std::string::npos)
        << timeline.str();
}

}  // namespace
}  // namespace pxtest
