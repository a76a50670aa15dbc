// Broken preconditions: reported with their fixed texts in builds with checks,
// silent without; the operation proceeds in both.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "audio_instance.h"
#include "loaded_plugin.h"
#include "probe_protocol.h"

namespace {

using pxhost::AudioInstance;

// One broken precondition, played against both builds of the probe. The expectations inside act
// hold in both, which shows that the operation goes ahead whether or not it is reported.
struct Misuse {
    const char* report;  // the line a checks build writes
    int32_t row;
    std::function<void(AudioInstance&)> act;
};

// The table keeps only this string's c_str() pointer, so the string must live as long as the table
// and stay unmodified.
const std::string kPatchStoreRule =
    "PXModule_base: (((PXPinProperties*)ptr)->flags & IO_PATCH_STORE) == 0 || "
    "(((PXPinProperties*)ptr)->flags & IO_PRIVATE) != 0 || ((PXPinProperties*)ptr)->direction == "
    "DR_OUT || ( ( (PXPinProperties*)ptr)->flags & IO_UI_COMMUNICATION) != 0\n";

// Built on the first call and then shared, so both builds are tested against the same list. Each
// report ends in a newline because it is compared with everything written to stderr.
const std::vector<Misuse>& misuses() {
    static const std::vector<Misuse> table{
        {"PXModule_base: false\n", probe::kRowMatrix,
         [](AudioInstance& h) { EXPECT_EQ(h.request(7), 0); }},
        {"PXModule_base: false\n", probe::kRowMatrix,
         [](AudioInstance& h) { EXPECT_EQ(h.request(10), 0); }},
        {kPatchStoreRule.c_str(), probe::kRowPatchStore,
         [](AudioInstance& h) {
             PXPinProperties p{};
             EXPECT_EQ(h.request(MOD_GET_PIN_PROPERTIES, 1, 0, &p), 1) << "still answered";
         }},
        {"PXModule_base: e->time_stamp == SampleClock()\n", probe::kRowMatrix,
         [](AudioInstance& h) {
             h.clearLog();
             // The stamp is 5 samples ahead of the clock, while a delivered event must carry the
             // current time. The log was cleared just before, so the one MIDI report belongs to
             // this event.
             h.deliver(PxEvent{h.clock() + 5, EV_MIDI, 1, 2, 0, nullptr});
             EXPECT_EQ(h.count(probe::kReportMidi), 1u) << "still handled";
         }},
        {"PXModule_base: p_time_stamp >= SampleClock()\n", probe::kRowMatrix,
         [](AudioInstance& h) {
             h.run(100);
             // After 100 samples the clock is past 50, so the event is posted into the past.
             // Without the run, 50 would still lie ahead and satisfy the rule.
             h.request(MOD_GUI_NOTIFY, 50, probe::kAddEventAt);
             EXPECT_EQ(h.count(HOST_ADD_EVENT), 1u) << "still posted";
         }},
        {"PXPin: sampleclock >= m_module->SampleClock()\n", probe::kRowMatrix,
         [](AudioInstance& h) {
             h.run(100);
             h.request(MOD_GUI_NOTIFY, 50, probe::kTransmitMidiAt);
             EXPECT_EQ(h.count(HOST_MIDI_OUT), 1u) << "still sent";
         }},
        {"PXPin: m_datatype == DT_FSAMPLE\n", probe::kRowRepeatEarly,
         [](AudioInstance& h) {
             // Starts at -1 so that the 0 read afterwards must have been written by the call.
             float value = -1.0f;
             h.request(MOD_GUI_NOTIFY, 1, probe::kReadValue, &value);
             EXPECT_EQ(value, 0.0f) << "a value pin has no samples";
         }},
        {"PXModule_base: m_pins != 0\n", probe::kRowGuiOnly,
         [](AudioInstance& h) { h.request(MOD_GUI_NOTIFY, 0, probe::kTouchPin); }},
        {"PXModule_base: getPin(7) of 4 pins: 0 <= index < pin count\n", probe::kRowMatrix,
         [](AudioInstance& h) { h.request(MOD_GUI_NOTIFY, 7, probe::kTouchPin); }},
        {"PXModule_base: e->data < pin count\n", probe::kRowMatrix,
         [](AudioInstance& h) {
             // The pin index travels in data, and 9 is beyond the four pins of this row.
             h.deliver(PxEvent{h.clock(), EV_PIN_STATUS, ST_RUN, 0, 9, nullptr});
         }},
    };
    return table;
}

// Each misuse gets a host of its own, so no state carries over. Capture starts after open() and
// ends before the host is destroyed, which leaves only what act itself causes to be written.
std::string runMisuse(const char* fixture, const Misuse& misuse) {
    AudioInstance host(pxtest::fixture(fixture), misuse.row);
    host.open();
    ::testing::internal::CaptureStderr();
    misuse.act(host);
    return ::testing::internal::GetCapturedStderr();
}

TEST(Checks, ChecksBuildReportsEachMisuseWithItsText) {
    for (const Misuse& misuse : misuses()) {
        EXPECT_EQ(runMisuse("probe_checks", misuse), misuse.report);
    }
}

TEST(Checks, BuildWithoutChecksProceedsSilently) {
    for (const Misuse& misuse : misuses()) {
        // The expected text is empty here; the report is printed only to tell which misuse failed.
        EXPECT_EQ(runMisuse("probe", misuse), "") << misuse.report;
    }
}

// Unlike runMisuse, capture begins before open() and is read after close(), so a whole life cycle
// must stay silent: opening, a delayed call that falls due within the run, a running input and
// closing.
TEST(Checks, CorrectUseReportsNothing) {
    AudioInstance host(pxtest::fixture("probe_checks"), probe::kRowMatrix);
    ::testing::internal::CaptureStderr();
    host.open();
    host.request(MOD_GUI_NOTIFY, 10, probe::kRunDelayed);
    host.setInputState(0, ST_RUN);
    host.run(2000);
    host.close();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
