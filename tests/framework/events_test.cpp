// Events, delayed calls, the processing switch and the host's event queue.
#include <gtest/gtest.h>

#include <vector>

#include "audio_instance.h"
#include "loaded_plugin.h"
#include "probe_protocol.h"

namespace {

using pxhost::AudioInstance;

const pxhost::PluginLibrary& probePlugin() { return pxtest::fixture("probe"); }

// Gives each test a freshly opened probe with an empty log, so the calls made while opening do not
// enter its counts.
struct OpenProbe : ::testing::Test {
    OpenProbe() : host(probePlugin(), probe::kRowMatrix) {
        host.open();
        host.clearLog();
    }
    // Steers the probe through a GUI notification. The command comes first here but is the third
    // argument of request(), after the index, which carries the command's own number, such as a
    // delay in samples.
    void command(int32_t command, int32_t index = 0, void* ptr = nullptr) {
        host.request(MOD_GUI_NOTIFY, index, command, ptr);
    }
    AudioInstance host;
};

// The clock stands at 100 when a delay of 50 is asked for, so the event is stamped 150. Running 49
// samples stops at 149, one short of it. The next run goes on to 249, yet the routine must see
// 150, so the host has to stop at the event on the way.
TEST_F(OpenProbe, RunDelayedPostsOneEventAndRunsTheRoutineAtItsTime) {
    host.run(100);
    command(probe::kRunDelayed, 50);
    ASSERT_EQ(host.count(HOST_ADD_EVENT), 1u);
    const PxEvent& posted = host.log().back().event;
    EXPECT_EQ(posted.time_stamp, 150u);
    EXPECT_EQ(posted.event_kind, EV_RUN_DELAYED);
    EXPECT_EQ(posted.value1, 0);
    EXPECT_EQ(posted.value2, 0);
    EXPECT_NE(posted.data, 0);
    EXPECT_EQ(posted.next, nullptr);

    host.run(49);
    EXPECT_EQ(host.count(probe::kReportDelayed), 0u);
    host.run(100);
    ASSERT_EQ(host.count(probe::kReportDelayed), 1u);
    for (const auto& call : host.log()) {
        if (call.code == probe::kReportDelayed) {
            EXPECT_EQ(call.value, 150) << "delivered with the clock at its time stamp";
        }
    }
}

TEST_F(OpenProbe, DelayedVirtualRoutineIsResolvedThroughTheObject) {
    command(probe::kRunDelayedVirtual, 0);
    // A run of no samples still delivers what is due at the current clock.
    host.run(0);
    EXPECT_EQ(host.count(probe::kReportResume), 1u) << "the probe's own Resume ran";
}

TEST_F(OpenProbe, SwitchingRoutinesNotifiesOnceAfterTheEntryChanged) {
    const PXProcessEntry before = host.record()->process_entry;
    command(probe::kSwitchToCounting);
    ASSERT_EQ(host.count(HOST_PROCESS_CHANGED), 1u);
    const auto& changed = host.log().back();
    // The log entry holds the routine as it was when the host was notified. If the module notified
    // first and switched afterwards, the old entry would be found here.
    EXPECT_NE(changed.process_entry, before) << "entry updated before the host hears of it";
    EXPECT_EQ(changed.process_entry, host.record()->process_entry);

    command(probe::kSwitchToCounting);
    EXPECT_EQ(host.count(HOST_PROCESS_CHANGED), 1u) << "same routine: nothing sent";

    host.run(32);
    EXPECT_EQ(host.count(probe::kReportCounting), 1u) << "the host calls the new routine";

    command(probe::kSwitchToIdle);
    EXPECT_EQ(host.count(HOST_PROCESS_CHANGED), 2u);
    EXPECT_EQ(host.record()->process_entry, before);
}

TEST_F(OpenProbe, MidiValue2TravelsAsSigned16Bits) {
    // The low 16 bits are kept and sign-extended: 0x12345 loses its top digit and arrives as
    // 0x2345, while 0x8000 becomes -32768.
    const struct {
        int32_t value2;
        int32_t arrives;
    } cases[] = {{0xFFFF, -1}, {0x12345, 0x2345}, {0x8000, -32768}, {-2, -2}};
    for (const auto& c : cases) {
        host.clearLog();
        host.deliver(PxEvent{host.clock(), EV_MIDI, 0x90, c.value2, 0, nullptr});
        ASSERT_EQ(host.count(probe::kReportMidi), 1u);
        EXPECT_EQ(host.log().back().index, 0x90);
        EXPECT_EQ(host.log().back().value, c.arrives) << std::hex << c.value2;
    }
}

TEST_F(OpenProbe, OtherEventKindsAreIgnored) {
    for (int32_t kind : {1, 6, 20, 22, -1}) {
        host.deliver(PxEvent{host.clock(), kind, 1, 1, 1, nullptr});
    }
    for (const auto& call : host.log()) {
        EXPECT_EQ(call.code, HOST_GET_SAMPLE_CLOCK) << "no report, no other request";
    }
}

TEST_F(OpenProbe, PinStatusForAPinOutsideTheArrayIsIgnored) {
    // The probe has four pins, so 4 is the first index past the end; the others lie below the
    // array and far beyond it.
    for (intptr_t pin : {intptr_t{4}, intptr_t{-1}, intptr_t{1} << 20}) {
        host.deliver(PxEvent{host.clock(), EV_PIN_STATUS, ST_RUN, 0, pin, nullptr});
    }
    EXPECT_EQ(host.count(probe::kReportPlugState), 0u);
}

// Uses a plain TEST because the fixture would already have opened the host.
TEST(Events, PinStatusBeforeOpenIsIgnored) {
    AudioInstance host(probePlugin(), probe::kRowMatrix);
    host.deliver(PxEvent{0, EV_PIN_STATUS, ST_RUN, 0, 0, nullptr});
    EXPECT_EQ(host.count(probe::kReportPlugState), 0u);
}

TEST_F(OpenProbe, SleepStopsProcessingUntilTheNextInputStateChange) {
    // The counting routine is installed before sleeping because it reports each call; without it,
    // silence during the run would prove nothing.
    command(probe::kSwitchToCounting);
    command(probe::kSleep);
    host.clearLog();
    host.run(2048);
    EXPECT_EQ(host.count(probe::kReportCounting), 0u);

    command(probe::kRunDelayed, 0);
    host.run(10);
    EXPECT_EQ(host.count(probe::kReportDelayed), 1u) << "events still reach a sleeping module";
    EXPECT_EQ(host.count(probe::kReportCounting), 0u) << "but do not wake it";

    host.setInputState(0, ST_RUN);
    host.run(10);
    EXPECT_EQ(host.count(probe::kReportCounting), 1u);
}

// With 1000 of 1024 samples played, 24 remain in the block. The event 10 samples on ends the first
// stretch, the block's end the second after 14 more, and the last takes the remaining 76 of the
// 100.
TEST_F(OpenProbe, StretchesStopAtEventsAndBlockEnds) {
    command(probe::kSwitchToCounting);
    host.run(1000);  // 1000 of the 1024-sample block
    command(probe::kRunDelayed, 10);
    // Drops the reports of the first 1000 samples, so only the stretches of the next run are
    // collected.
    host.clearLog();
    host.run(100);
    std::vector<int32_t> counts;
    for (const auto& call : host.log()) {
        if (call.code == probe::kReportCounting) {
            // The counting report carries the length of its stretch in index.
            counts.push_back(call.index);
        }
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{10, 14, 76}));
}

}  // namespace
