// zk_DSPFloatScaler through the reference host: OUTPUT = MULTIPLY x INPUT + ADD at
// every input change, and the sleep one block later.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "zk_module_support.h"

namespace {

using namespace zk_support;

constexpr const char* kModule = "zk_DSPFloatScaler";

constexpr int32_t kInput = 0;
constexpr int32_t kMultiply = 1;
constexpr int32_t kAdd = 2;
constexpr int32_t kOutput = 3;
constexpr int32_t kBlockSize = 1024;

pxhost::AudioConfig withBlockSize(int32_t block_size) {
    pxhost::AudioConfig config;
    config.block_size = block_size;
    return config;
}

class ZkDSPFloatScaler : public ::testing::Test {
protected:
    ZkDSPFloatScaler() : audio(utilkit(), row(kModule), withBlockSize(kBlockSize)) { audio.open(); }

    float set(int32_t pin, float value) {
        audio.setValueFloat(pin, value);
        audio.run(0);
        return audio.memberFloat(kOutput);
    }

    pxhost::AudioInstance audio;
};

TEST(ZkDSPFloatScalerTable, PinTable) {
    checkPinTable(kModule,
                  {
                      {"INPUT", DR_IN, DT_FLOAT, kNoFlags, "0"},
                      {"MULTIPLY", DR_IN, DT_FLOAT, kNoFlags, "1"},
                      {"ADD", DR_IN, DT_FLOAT, kNoFlags, "0"},
                      {"OUTPUT", DR_OUT, DT_FLOAT},
                  },
                  Members::kBound);
}

TEST(ZkDSPFloatScalerTable, GuiKeepsIdleOff) { checkGuiKeepsIdleOff(kModule); }

struct ScaleCase {
    const char* what;
    float input;
    float multiply;
    float add;
    float expected;
};

TEST_F(ZkDSPFloatScaler, ScalesAndOffsets) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // (1 + 2^-12)^2 - 1 is 2^-11 + 2^-24 exactly; a float product would drop the 2^-24.
    const float kNearOne = 1.0f + std::ldexp(1.0f, -12);
    const std::vector<ScaleCase> cases{
        {"2 x 3 + 1", 2.0f, 3.0f, 1.0f, 7.0f},
        {"negative factor", 1.5f, -2.0f, 0.25f, -2.75f},
        {"rounded once", kNearOne, kNearOne, -1.0f, std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24)},
        // 673 x 2^-24 x 24929 = 1 + 2^-24, midway between the floats 1 and 1 + 2^-23, and ADD
        // lifts the sum just past it. Rounded to double first, the sum would fall back onto
        // the midpoint and then to the even 1.0.
        {"just past a midpoint", std::ldexp(673.0f, -24), 24929.0f, std::ldexp(1.0f, -60),
         std::bit_cast<float>(0x3F800001u)},
        {"just past a negative midpoint", std::ldexp(-673.0f, -24), 24929.0f,
         -std::ldexp(1.0f, -60), std::bit_cast<float>(0xBF800001u)},
        // 1549 x 2^-24 x 10831 = 1 + 3 x 2^-24, midway between 1 + 2^-23 and 1 + 2^-22, and
        // ADD lowers the sum just below it: the odd float below, not the even one above.
        {"just short of a midpoint", std::ldexp(1549.0f, -24), 10831.0f, -std::ldexp(1.0f, -60),
         std::bit_cast<float>(0x3F800001u)},
        {"overflow is not clamped", 3e38f, 10.0f, 0.0f, kInfinity},
        {"negative overflow", 3e38f, -10.0f, 0.0f, -kInfinity},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        audio.setValueFloat(kInput, c.input);
        audio.setValueFloat(kMultiply, c.multiply);
        audio.setValueFloat(kAdd, c.add);
        audio.run(0);
        EXPECT_EQ(audio.memberFloat(kOutput), c.expected);
    }
}

TEST_F(ZkDSPFloatScaler, DefaultsPassInputThrough) { EXPECT_EQ(set(kInput, 5.5f), 5.5f); }

TEST_F(ZkDSPFloatScaler, EveryInputChangeRecomputesAndSends) {
    struct Step {
        int32_t pin;
        float value;
        float output;
    };
    const std::vector<Step> steps{
        {kInput, 2.0f, 2.0f}, {kMultiply, 3.0f, 6.0f}, {kAdd, 1.0f, 7.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE("pin " + std::to_string(step.pin));
        audio.run(10);
        audio.clearLog();
        EXPECT_EQ(set(step.pin, step.value), step.output);
        ASSERT_EQ(audio.count(HOST_SET_PIN_STATUS), 1u);
        EXPECT_EQ(audio.pin(kOutput).out_state, ST_ONE_OFF);
        EXPECT_EQ(audio.pin(kOutput).out_state_clock, audio.clock());
    }
}

TEST_F(ZkDSPFloatScaler, FirstCallAfterOpenSleeps) {
    audio.run(1);
    EXPECT_TRUE(audio.sleeping());
}

// After an input change the module stays awake for one block's worth of samples.
TEST_F(ZkDSPFloatScaler, SleepsOneBlockAfterAChange) {
    for (const int32_t call : {1024, 512, 100}) {
        SCOPED_TRACE("calls of " + std::to_string(call));
        set(kInput, static_cast<float>(call));
        const int32_t expected_calls = (kBlockSize + call - 1) / call;
        for (int32_t n = 1; n <= expected_calls; ++n) {
            audio.clearLog();
            audio.processStretch(0, call);
            EXPECT_EQ(audio.count(HOST_SLEEP), n == expected_calls ? 1u : 0u) << "call " << n;
        }
    }
}

// A block size the host sends as INT32_MIN: the count stops at the lowest value instead of
// overflowing, and every later call still asks to sleep.
TEST_F(ZkDSPFloatScaler, CountStopsAtItsLowestValue) {
    audio.request(MOD_NEW_BLOCK_SIZE, 0, INT32_MIN);
    set(kInput, 1.0f);
    for (int32_t n = 0; n < 3; ++n) {
        audio.clearLog();
        audio.processStretch(0, kBlockSize);
        EXPECT_EQ(audio.count(HOST_SLEEP), 1u) << "call " << n;
    }
}

}  // namespace
