// zk_Choke3 through the reference host: the on/off schedule in samples, timed by
// delayed calls while the module sleeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "zk_module_support.h"

namespace {

using namespace zk_support;

constexpr const char* kModule = "zk_Choke3";

constexpr int32_t kFloat = 0;
constexpr int32_t kOnPeriod = 1;
constexpr int32_t kOffPeriod = 2;
constexpr float kOn = 10.0f;
constexpr float kOff = 0.0f;
// Sample clock at open; anything but 0, so that offsets from it show.
constexpr uint32_t kStart = 1000;

pxhost::AudioConfig atRate(float sample_rate) {
    pxhost::AudioConfig config;
    config.sample_rate = sample_rate;
    config.start_clock = kStart;
    return config;
}

// The time stamps of the delayed calls the module posted, in order.
std::vector<uint32_t> posted(const pxhost::AudioInstance& audio) {
    std::vector<uint32_t> stamps;
    for (const pxhost::HostCall& call : audio.log()) {
        if (call.code == HOST_ADD_EVENT) {
            EXPECT_EQ(call.event.event_kind, EV_RUN_DELAYED);
            stamps.push_back(call.event.time_stamp);
        }
    }
    return stamps;
}

// Runs up to `clock` - 1 and checks the output is still `before`, then one more sample
// and checks it changed to `after` with a state change at exactly `clock`.
void expectChangeAt(pxhost::AudioInstance& audio, uint32_t clock, float before, float after) {
    SCOPED_TRACE("change at " + std::to_string(clock));
    audio.run(static_cast<int32_t>(clock - audio.clock() - 1));
    EXPECT_EQ(audio.memberFloat(kFloat), before);
    audio.run(1);
    EXPECT_EQ(audio.memberFloat(kFloat), after);
    EXPECT_EQ(audio.pin(kFloat).out_state, ST_ONE_OFF);
    EXPECT_EQ(audio.pin(kFloat).out_state_clock, clock);
}

TEST(ZkChoke3, PinTable) {
    checkPinTable(kModule,
                  {
                      {"Float", DR_OUT, DT_FLOAT},
                      {"On Period (S)", DR_IN, DT_FLOAT, kNoFlags, "5"},
                      {"Off Period (S)", DR_IN, DT_FLOAT, kNoFlags, "1"},
                  },
                  Members::kBound);
}

TEST(ZkChoke3, GuiKeepsIdleOff) { checkGuiKeepsIdleOff(kModule); }

TEST(ZkChoke3, OpensInTheOnPhaseAndSleeps) {
    pxhost::AudioInstance audio(utilkit(), row(kModule), atRate(48000.0f));
    audio.open();
    EXPECT_EQ(audio.memberFloat(kFloat), kOn);
    EXPECT_EQ(audio.pin(kFloat).out_state, ST_ONE_OFF);
    EXPECT_EQ(audio.pin(kFloat).out_state_clock, kStart);
    EXPECT_TRUE(audio.sleeping());
    EXPECT_EQ(posted(audio), std::vector<uint32_t>{kStart + 240000});
    audio.clearLog();
    audio.run(1000);
    EXPECT_EQ(audio.count(HOST_SLEEP), 0u) << "no processing call while asleep";
}

TEST(ZkChoke3, DefaultScheduleAt48kHz) {
    pxhost::AudioInstance audio(utilkit(), row(kModule), atRate(48000.0f));
    audio.open();
    expectChangeAt(audio, kStart + 240000, kOn, kOff);
    expectChangeAt(audio, kStart + 288000, kOff, kOn);
    expectChangeAt(audio, kStart + 528000, kOn, kOff);
    expectChangeAt(audio, kStart + 576000, kOff, kOn);
    EXPECT_TRUE(audio.sleeping());
    EXPECT_EQ(audio.pendingEvents(), 1u) << "exactly one phase change pending";
    EXPECT_TRUE(audio.findings().empty());
}

TEST(ZkChoke3, PeriodChangeWaitsForTheNextPhaseOfItsKind) {
    pxhost::AudioInstance audio(utilkit(), row(kModule), atRate(48000.0f));
    audio.open();
    audio.run(1000);
    audio.setValueFloat(kOnPeriod, 1.0f);
    // The running on phase keeps its end; the next one lasts 1 s.
    expectChangeAt(audio, kStart + 240000, kOn, kOff);
    expectChangeAt(audio, kStart + 288000, kOff, kOn);
    expectChangeAt(audio, kStart + 336000, kOn, kOff);
}

struct PhaseCase {
    const char* what;
    float sample_rate;
    float off_period;
    int64_t expected_samples;
};

// The on phase runs its default 5 s; the off phase that follows is as long as the case says.
TEST(ZkChoke3, PhaseLengthInSamples) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const std::vector<PhaseCase> cases{
        {"whole seconds", 44100.0f, 2.0f, 88200},
        {"fraction cut down", 48000.0f, 0.0101f, 484},
        {"0.882 samples give 0", 44100.0f, 0.00002f, 0},
        {"zero", 48000.0f, 0.0f, 0},
        {"negative counts as 0", 48000.0f, -1.0f, 0},
        {"NaN counts as 0", 48000.0f, kNaN, 0},
        {"beyond 32 bits gives the longest phase", 48000.0f, 1e9f, INT32_MAX},
        {"infinity gives the longest phase", 48000.0f, kInfinity, INT32_MAX},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        pxhost::AudioInstance audio(utilkit(), row(kModule), atRate(c.sample_rate));
        audio.open();
        audio.setValueFloat(kOffPeriod, c.off_period);
        const auto off_at = kStart + static_cast<uint32_t>(5.0f * c.sample_rate);
        audio.run(static_cast<int32_t>(off_at - audio.clock()));
        const std::vector<uint32_t> stamps = posted(audio);
        ASSERT_GE(stamps.size(), 2u);
        EXPECT_EQ(stamps[1], off_at + static_cast<uint32_t>(c.expected_samples));
        EXPECT_TRUE(audio.findings().empty());
    }
}

TEST(ZkChoke3, ZeroPhasesFollowAtTheSameClock) {
    pxhost::AudioInstance audio(utilkit(), row(kModule), atRate(44100.0f));
    audio.open();
    audio.setValueFloat(kOnPeriod, 0.00002f);
    // The default on phase ends at 220500, the off phase (1 s) at 264600; the next on
    // phase has no sample, so the off phase after it starts at the same clock.
    audio.run(264600);
    const uint32_t on_at = kStart + 264600;
    EXPECT_EQ(posted(audio), (std::vector<uint32_t>{kStart + 220500, on_at, on_at, on_at + 44100}));
    EXPECT_EQ(audio.memberFloat(kFloat), kOff);
    EXPECT_EQ(audio.pin(kFloat).out_state_clock, on_at);
}

}  // namespace
