// Binding pins on open, pin numbering, repetition, stream states and values.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "audio_instance.h"
#include "loaded_plugin.h"
#include "probe_protocol.h"

namespace {

using pxhost::AudioConfig;
using pxhost::AudioInstance;

const pxhost::PluginLibrary& probePlugin() { return pxtest::fixture("probe"); }

// Descriptions the module asked itself for during MOD_OPEN (after the pin count), in order.
std::vector<int32_t> describedDuringOpen(AudioInstance& host) {
    host.open();
    std::vector<int32_t> asked;
    bool opening = false;
    for (const auto& call : host.log()) {
        // Turns true at the pin count request and stays true, so descriptions asked for before the
        // module began to bind are left out.
        opening = opening || call.code == HOST_GET_PIN_COUNT;
        if (opening && call.code == probe::kReportDescribe) {
            asked.push_back(call.index);
        }
    }
    return asked;
}

// Lists the pins whose buffers the module requested from the host, in order, with a pin repeated
// if it was asked for twice.
std::vector<int32_t> buffersAsked(const AudioInstance& host) {
    std::vector<int32_t> pins;
    for (const auto& call : host.log()) {
        if (call.code == HOST_GET_PIN_BUFFER) {
            pins.push_back(call.index);
        }
    }
    return pins;
}

TEST(Pins, OpenBindsEveryDescribedPinOnce) {
    AudioInstance host(probePlugin(), probe::kRowMatrix);
    host.open();
    EXPECT_EQ(host.count(HOST_GET_PIN_COUNT), 1u);
    EXPECT_EQ(host.count(HOST_GET_PIN_BUFFER), 0u) << "bound members need no host buffer";
    for (int32_t pin = 0; pin < 4; ++pin) {
        int32_t status = -1;
        host.request(MOD_GUI_NOTIFY, pin, probe::kReadStatus, &status);
        EXPECT_EQ(status, ST_STOP);
    }
}

TEST(Pins, OpenAsksDescriptionsUntilThePinCountIsReached) {
    // Each list runs from 0 to n and then asks for n - 1 again, where n is the number of pins
    // taken. Four pins give 0 to 4 and then 3; a count of 2 gives 0, 1, 2 and then 1; no pins give
    // 0 and then -1.
    const struct {
        const char* what;
        int32_t row;
        std::optional<int32_t> pin_count;
        std::vector<int32_t> asked;
    } cases[] = {
        {"all described", probe::kRowMatrix, std::nullopt, {0, 1, 2, 3, 4, 3}},
        {"count 2 of 4", probe::kRowMatrix, 2, {0, 1, 2, 1}},
        {"GUI only, count 0", probe::kRowGuiOnly, std::nullopt, {0, -1}},
    };
    for (const auto& c : cases) {
        AudioConfig config;
        config.pin_count = c.pin_count;
        AudioInstance host(probePlugin(), c.row, config);
        EXPECT_EQ(describedDuringOpen(host), c.asked) << c.what;
    }
}

TEST(Pins, GuiOnlyModuleGetsNoPinArray) {
    AudioInstance host(probePlugin(), probe::kRowGuiOnly);
    host.open();
    // The count is 0, yet the module still asks for it once; what must not follow is a request for
    // a buffer.
    EXPECT_EQ(host.pinCount(), 0);
    ASSERT_EQ(host.count(HOST_GET_PIN_COUNT), 1u);
    EXPECT_EQ(host.count(HOST_GET_PIN_BUFFER), 0u);
}

TEST(Pins, RepeatableLastPinFillsThePinCount) {
    AudioConfig config;
    config.pin_count = 4;  // In, Out, and two repeats of Out
    AudioInstance host(probePlugin(), probe::kRowRepeatLast, config);
    host.open();
    // The repeatable Out pin itself has no member; every pin from 1 on asks once.
    EXPECT_EQ(buffersAsked(host), (std::vector<int32_t>{1, 2, 3}));
    for (int32_t pin : {2, 3}) {
        // Element 6 is the one that is current after run(6). Pin 2 gets 2.5 there and pin 3 gets
        // 3.5, so reading the wrong pin would show.
        host.buffer(pin)[6] = 0.5f + static_cast<float>(pin);
    }
    host.run(6);
    float value = 0.0f;
    host.request(MOD_GUI_NOTIFY, 3, probe::kReadValue, &value);
    EXPECT_EQ(value, 3.5f) << "a repeated audio pin reads the host's buffer";
}

TEST(Pins, RepeatableEarlierPinRepeatsNothing) {
    AudioConfig config;
    config.pin_count = 5;
    AudioInstance host(probePlugin(), probe::kRowRepeatEarly, config);
    host.open();
    // Only the unbound In pin asks for its buffer; pins 3 and 4 stay unbound.
    EXPECT_EQ(buffersAsked(host), (std::vector<int32_t>{0}));
    // A state change for an unbound pin has no module to reach: ignored.
    host.clearLog();
    // run(0) delivers the pending state without advancing the samples. The same pair of calls does
    // produce a report for a bound pin in StatusUpdateIsSeenOnceThenSettles.
    host.setInputState(4, ST_RUN);
    host.run(0);
    EXPECT_EQ(host.count(probe::kReportPlugState), 0u);
}

// A second MOD_OPEN frees the first pin array (LeakSanitizer sees the array it used to
// lose) and binds anew, asking the host what the first open asked.
TEST(Pins, SecondOpenBindsAnewLikeTheFirst) {
    AudioConfig config;
    config.pin_count = 4;  // In, Out, and two repeats of Out
    AudioInstance host(probePlugin(), probe::kRowRepeatLast, config);
    host.open();
    // Moves pin 0 out of its starting state, so the ST_STOP read after the second open can only
    // come from a newly made pin.
    host.setInputState(0, ST_RUN);
    host.run(1);
    // Leaves only the second open's requests in the log, so the counts below are not sums over
    // both.
    host.clearLog();
    host.request(MOD_OPEN);
    EXPECT_EQ(host.count(HOST_GET_PIN_COUNT), 1u);
    EXPECT_EQ(buffersAsked(host), (std::vector<int32_t>{1, 2, 3}));
    int32_t status = -1;
    host.request(MOD_GUI_NOTIFY, 0, probe::kReadStatus, &status);
    EXPECT_EQ(status, ST_STOP) << "the new pins start as the first ones did";
    // The earlier run(1) left the clock at 1, so element 1 is the current sample.
    host.buffer(3)[1] = 2.5f;
    float value = 0.0f;
    host.request(MOD_GUI_NOTIFY, 3, probe::kReadValue, &value);
    EXPECT_EQ(value, 2.5f) << "a rebound pin reads the host's buffer";
}

TEST(Pins, GuiAndDspPinGetsAnAudioSidePin) {
    AudioInstance host(probePlugin(), probe::kRowPatchStore);
    host.open();
    // The pin that serves both sides counts as an audio pin too, at index 2 after the two before
    // it.
    EXPECT_EQ(host.pinCount(), 3);
    EXPECT_EQ(host.pin(2).name, "Both");
}

TEST(Pins, ValueReadsTheSampleAtTheClockWithinTheBlock) {
    AudioConfig config;
    config.start_clock = 990;  // block start 990; at clock 1000 element 10 is current
    AudioInstance host(probePlugin(), probe::kRowMatrix, config);
    host.open();
    // Each element holds its own index, so the value read tells which element was used: clock 1000
    // minus block start 990 is 10.
    for (int32_t i = 0; i < 20; ++i) {
        host.buffer(0)[i] = static_cast<float>(i);
    }
    host.run(10);
    ASSERT_EQ(host.clock(), 1000u);
    float value = -1.0f;
    host.request(MOD_GUI_NOTIFY, 0, probe::kReadValue, &value);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(host.log().back().code, HOST_GET_SAMPLE_CLOCK) << "block start asked first";
}

TEST(Pins, StatusUpdateIsSeenOnceThenSettles) {
    // A one-off state is reported as sent and reads ST_STOP once the callback is over; the other
    // two states stay as they were sent.
    const struct {
        state_type sent;
        state_type after;
    } cases[] = {{ST_ONE_OFF, ST_STOP}, {ST_RUN, ST_RUN}, {ST_STOP, ST_STOP}};
    for (const auto& c : cases) {
        AudioInstance host(probePlugin(), probe::kRowMatrix);
        host.open();
        host.clearLog();
        host.setInputState(1, c.sent);
        host.run(0);
        ASSERT_EQ(host.count(probe::kReportPlugState), 1u);
        // The log was cleared just before, so the first entry being the report also shows that the
        // module asked the host nothing ahead of it.
        const auto& seen = host.log().front();
        EXPECT_EQ(seen.index, 1);
        EXPECT_EQ(seen.value, c.sent) << "during OnPlugStateChange";
        int32_t status = -1;
        host.request(MOD_GUI_NOTIFY, 1, probe::kReadStatus, &status);
        EXPECT_EQ(status, c.after);
    }
}

TEST(Pins, ConnectionIsAskedOfTheHost) {
    AudioInstance host(probePlugin(), probe::kRowMatrix);
    host.open();
    // Starts at 0, so the 1 must have been written through the pointer. The last log entry shows
    // that the answer came from a host request naming the same pin.
    int32_t connected = 0;
    host.request(MOD_GUI_NOTIFY, 2, probe::kIsConnected, &connected);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(host.log().back().code, HOST_IS_PIN_CONNECTED);
    EXPECT_EQ(host.log().back().index, 2);
}

}  // namespace
