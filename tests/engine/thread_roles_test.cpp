// The engine's thread roles, checked through its real methods: the audio side's calls on
// the thread bound to play it, the user-interface side's on the thread that made the
// engine, and a bound value member read on the user-interface thread only in lockstep.
#include <gtest/gtest.h>

#include <thread>

#include "engine/audio_graph.h"
#include "engine_fixture.h"

namespace pxtest {
namespace {

#ifdef PX_THREAD_CHECKS
constexpr bool kChecked = true;
#else
constexpr bool kChecked = false;
#endif

class ThreadRolesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!kChecked) {
            GTEST_SKIP() << "a build without the thread checks";
        }
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }

    static constexpr const char* kScaler =
        "[modules.s]\nplugin = \"utilkit\"\nmodule = \"zk_DSPFloatScaler\"\n";
};

TEST_F(ThreadRolesTest, EachSideRunsOnItsOwnThread) {
    const pxcli::Patch patch = this->patch(kScaler);
    const auto played_elsewhere = [&](auto&& on_ui, bool lockstep) {
        pxcli::AudioGraphSetup setup;
        setup.sample_rate = static_cast<float>(kRate);
        setup.block_size = 64;
        pxcli::HostExchange exchange;
        pxcli::AudioGraph graph(patch, setup, exchange);
        exchange.roles().setLockstep(lockstep);
        std::thread audio([&] {
            exchange.roles().bindAudio();
            graph.run(64);
        });
        audio.join();
        on_ui(graph, exchange);
    };
    // Unbound, the user-interface thread plays the audio side itself.
    {
        pxcli::AudioGraphSetup setup;
        setup.sample_rate = static_cast<float>(kRate);
        setup.block_size = 64;
        pxcli::HostExchange exchange;
        pxcli::AudioGraph graph(patch, setup, exchange);
        graph.run(64);
        EXPECT_EQ(graph.position(), 64u);
    }
    const struct {
        const char* name;
        bool lockstep;
        void (*call)(pxcli::AudioGraph&, pxcli::HostExchange&);
        const char* death;  // null: the call is allowed
    } cases[] = {
        {"run on the user-interface thread", true,
         [](pxcli::AudioGraph& graph, pxcli::HostExchange&) { graph.run(64); },
         "AudioGraph::run is \\[audio\\]"},
        {"a value for the audio side taken on the user-interface thread", true,
         [](pxcli::AudioGraph&, pxcli::HostExchange& exchange) {
             pxcli::PinValue value;
             exchange.takeForAudio(value);
         },
         "HostExchange::takeForAudio is \\[audio\\]"},
        {"a member read while the audio thread plays on", false,
         [](pxcli::AudioGraph& graph, pxcli::HostExchange&) { graph.memberValue(0, 3); },
         "AudioGraph::memberValue is \\[lockstep\\]"},
        {"a member read in lockstep", true,
         [](pxcli::AudioGraph& graph, pxcli::HostExchange&) { graph.memberValue(0, 3); }, nullptr},
        {"a value sent from the user-interface thread", false,
         [](pxcli::AudioGraph&, pxcli::HostExchange& exchange) {
             exchange.toAudio({0, 1, 0});
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.death != nullptr) {
            EXPECT_DEATH(played_elsewhere(c.call, c.lockstep), c.death);
        } else {
            played_elsewhere(c.call, c.lockstep);
        }
    }
    // And the other way: the audio thread may not take what is meant for the GUI sides.
    pxcli::HostExchange exchange;
    EXPECT_DEATH(
        {
            std::thread audio([&] {
                exchange.roles().bindAudio();
                pxcli::PinValue value;
                exchange.takeForPanel(value);
            });
            audio.join();
        },
        "HostExchange::takeForPanel is \\[ui\\]");
}

}  // namespace
}  // namespace pxtest
