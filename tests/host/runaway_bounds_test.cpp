// The reference host's bounds on a plug-in that never settles: work that fans out is cut
// at a fixed count with one finding that names it, instead of running for ever.
#include <gtest/gtest.h>

#include <string>

#include "audio_instance.h"
#include "gui_instance.h"
#include "loaded_plugin.h"

namespace {

constexpr int32_t kRowNotifications = 0;  // GUI side writes both pins on every notification
constexpr int32_t kRowEvents = 1;         // every delayed call posts two for the same clock
constexpr int32_t kRowRounds = 2;         // every delayed call posts one for the same clock

// The bounds as the host's guide gives them, written out here rather than read from the
// header under test: a bound raised by mistake (to a million, say) must fail these tests.
constexpr int32_t kNotificationsPerRound = 1024;
constexpr int32_t kRoundsPerClock = 64;
constexpr int32_t kDeliveriesPerClock = 1024;

const pxhost::PluginLibrary& runaway() { return pxtest::fixture("runaway"); }

bool mentions(const std::string& finding, int32_t count) {
    return finding.find(std::to_string(count)) != std::string::npos;
}

TEST(RunawayBounds, NotificationsStopAtTheRoundBound) {
    pxhost::GuiInstance gui(runaway(), kRowNotifications);
    ASSERT_TRUE(gui.valid());
    gui.initialise(false);
    gui.setInt(0, 1);
    const auto bound = kNotificationsPerRound;
    // Every notification sent is answered with two writes.
    EXPECT_EQ(gui.count(GUIHOST_SET_PIN_VALUE), 2u * static_cast<size_t>(bound));
    // Depth first, the writes reach the depth bound before the round bound: one finding each.
    ASSERT_EQ(gui.findings().size(), 2u);
    EXPECT_TRUE(mentions(gui.findings()[0], pxhost::GuiInstance::kMaxNotifyDepth))
        << gui.findings()[0];
    EXPECT_TRUE(mentions(gui.findings()[1], bound)) << gui.findings()[1];

    // The next outside change is a round of its own, cut the same way.
    gui.clearLog();
    gui.setInt(1, 1);
    EXPECT_EQ(gui.count(GUIHOST_SET_PIN_VALUE), 2u * static_cast<size_t>(bound));
    EXPECT_EQ(gui.findings().size(), 4u);
}

TEST(RunawayBounds, EventsAtOneClockStopAtTheDeliveryBound) {
    pxhost::AudioInstance audio(runaway(), kRowEvents);
    ASSERT_TRUE(audio.valid());
    audio.open();
    audio.run(1);
    const auto bound = kDeliveriesPerClock;
    // Each delivery posts two: the first at open, then two for every delivered one.
    EXPECT_EQ(audio.count(HOST_ADD_EVENT), 1u + 2u * static_cast<size_t>(bound));
    EXPECT_EQ(audio.pendingEvents(), 0u) << "what was still due is dropped, not kept";
    ASSERT_EQ(audio.findings().size(), 1u);
    EXPECT_TRUE(mentions(audio.findings().front(), bound)) << audio.findings().front();

    audio.run(1000);
    EXPECT_EQ(audio.findings().size(), 1u) << "nothing left to run away with";
}

TEST(RunawayBounds, EventsAtOneClockStopAtTheRoundBound) {
    pxhost::AudioInstance audio(runaway(), kRowRounds);
    ASSERT_TRUE(audio.valid());
    audio.open();
    audio.run(1);
    // Deliveries at clocks 0 and 1, each cut after the round bound: one event posted at
    // open, then one by each delivery. What is left at clock 0 comes late at clock 1.
    EXPECT_EQ(audio.count(HOST_ADD_EVENT), 1u + 2u * static_cast<size_t>(kRoundsPerClock));
    ASSERT_EQ(audio.findings().size(), 3u);
    const std::string cut = "after " + std::to_string(kRoundsPerClock) + " rounds";
    EXPECT_EQ(audio.findings()[0], "events still posted for clock 0 " + cut + "; time moves on");
    EXPECT_NE(audio.findings()[1].find("delivered late, at 1"), std::string::npos)
        << audio.findings()[1];
    EXPECT_EQ(audio.findings()[2], "events still posted for clock 1 " + cut + "; time moves on");
}

}  // namespace
