// zk_4Shaping through the reference host: the transfer curve, the processing switch
// on INPUT's stream state and the count-down to sleep.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "zk_module_support.h"

namespace {

using namespace zk_support;

// Feeds samples through a five-point curve and follows what INPUT's stream state does to OUTPUT's
// state and to sleeping. The expected samples fit height(t) / 10 - input with t = input * 10, and
// 0 outside the curve. The fixture opens the module with INPUT streaming; setCurve then sends the
// points and shape processes one sample. The sleep tests instead advance the host by sample counts
// measured against kBlockSize.
constexpr const char* kModule = "zk_4Shaping";

constexpr int32_t kInput = 0;
constexpr int32_t kOutput = 1;
// X1 to X5 are pins 2 to 6 and Y1 to Y5 pins 7 to 11, so kX1 + k and kY1 + k belong to the same
// point.
constexpr int32_t kX1 = 2;
constexpr int32_t kY1 = 7;
constexpr int32_t kPointCount = 5;
constexpr int32_t kBlockSize = 64;

pxhost::AudioConfig withBlockSize(int32_t block_size) {
    pxhost::AudioConfig config;
    config.block_size = block_size;
    return config;
}

// Points are in pin units, ten times the sample scale: x = 2.5 is met by an input of 0.25. The x
// values need not ascend, and some curves below rely on that.
struct Curve {
    std::array<float, kPointCount> x;
    std::array<float, kPointCount> y;
};

// A module whose INPUT streams, so that every processing call shapes.
class Zk4Shaping : public ::testing::Test {
protected:
    // The state is set after open, and run(0) lets the module take it up before any sample is
    // processed.
    Zk4Shaping() : audio(utilkit(), row(kModule), withBlockSize(kBlockSize)) {
        audio.open();
        audio.setInputState(kInput, ST_RUN);
        audio.run(0);
    }

    // Replaces all ten values, so nothing of an earlier curve is left, and then gives the module
    // one zero-length run to take them up.
    void setCurve(const Curve& curve) {
        for (int32_t k = 0; k < kPointCount; ++k) {
            audio.setValueFloat(kX1 + k, curve.x[static_cast<size_t>(k)]);
            audio.setValueFloat(kY1 + k, curve.y[static_cast<size_t>(k)]);
        }
        audio.run(0);
    }

    // One sample through one processing call.
    float shape(float input) {
        // Only sample 0 of each buffer is used, so calls can follow one another without refilling
        // the block.
        audio.buffer(kInput)[0] = input;
        audio.processStretch(0, 1);
        return audio.buffer(kOutput)[0];
    }

    pxhost::AudioInstance audio;
};

TEST(Zk4ShapingTable, PinTable) {
    checkPinTable(kModule,
                  {
                      {"INPUT", DR_IN, DT_FSAMPLE, kNoFlags, "0"},
                      {"OUTPUT", DR_OUT, DT_FSAMPLE},
                      {"X1", DR_IN, DT_FLOAT, kNoFlags, "-60"},
                      {"X2", DR_IN, DT_FLOAT, kNoFlags, "-45"},
                      {"X3", DR_IN, DT_FLOAT, kNoFlags, "-30"},
                      {"X4", DR_IN, DT_FLOAT, kNoFlags, "-15"},
                      {"X5", DR_IN, DT_FLOAT, kNoFlags, "0"},
                      {"Y1", DR_IN, DT_FLOAT, kNoFlags, "-60"},
                      {"Y2", DR_IN, DT_FLOAT, kNoFlags, "-45"},
                      {"Y3", DR_IN, DT_FLOAT, kNoFlags, "-30"},
                      {"Y4", DR_IN, DT_FLOAT, kNoFlags, "-15"},
                      {"Y5", DR_IN, DT_FLOAT, kNoFlags, "0"},
                  },
                  Members::kBound);
}

TEST(Zk4ShapingTable, GuiKeepsIdleOff) { checkGuiKeepsIdleOff(kModule); }

// Both ends lie on the identity and the inner points above it, so a shaped sample differs from 0
// only inside. For input 0.25, t is 2.5 and the height 5, giving 0.5 - 0.25 = 0.25.
const Curve kBent{{0, 2.5f, 5, 7.5f, 10}, {0, 5, 7.5f, 9, 10}};
// As kBent but ending above the identity, so that the end point X5 shows its segment.
const Curve kRaisedEnd{{0, 2.5f, 5, 7.5f, 10}, {0, 5, 7.5f, 9, 12}};
// The first segment's rounded height (20 - 0.1f) misses Y2 at its own end, so only
// the second segment gives exactly 0 at t == X2.
const Curve kRoundedFirst{{0, 20, 30, 40, 50}, {0.1f, 20, 30, 40, 50}};
// The fourth segment has zero width: t == X4 == X5 takes Y4, the segment's start.
const Curve kZeroWidthLast{{0, 2.5f, 5, 10, 10}, {0, 5, 7.5f, 7, 20}};
// t = 3 lies in the first range [0, 5) (giving 0.3) and in the third [2, 8) (giving 0).
const Curve kOutOfOrder{{0, 5, 2, 8, 10}, {0, 10, 2, 8, 10}};
// Strictly descending X: every range is empty.
const Curve kDescending{{10, 5, 0, -5, -10}, {20, 20, 20, 20, 20}};

struct ShapeCase {
    const char* what;
    Curve curve;
    float input;
    float expected;
    float tolerance;  // 0: exactly
};

TEST_F(Zk4Shaping, ShapesThroughTheCurve) {
    // Expected values that are not plain literals are computed in double and rounded once to
    // float. With tolerance 0 this matters: 1.2f - 1.0f is not the float nearest to 0.2, which the
    // kRaisedEnd case expects.
    const std::vector<ShapeCase> cases{
        {"t == X2 takes the second segment", kBent, 0.25f, 0.25f, 0},
        {"t == X3 takes the third segment", kBent, 0.5f, 0.25f, 0},
        {"t == X5 takes the fourth segment", kBent, 1.0f, 0.0f, 0},
        {"above the curve passes unshaped", kBent, 1.5f, 0.0f, 0},
        {"below the curve passes unshaped", kBent, -0.5f, 0.0f, 0},
        {"inside a segment", kBent, 0.125f, static_cast<float>(2.5 / 10.0 - 0.125), 0},
        {"X5 end point included", kRaisedEnd, 1.0f, static_cast<float>(12.0 / 10.0 - 1.0), 0},
        {"X2 boundary is not the first segment's", kRoundedFirst, 2.0f, 0.0f, 0},
        {"zero-width last segment takes Y4", kZeroWidthLast, 1.0f,
         static_cast<float>(7.0 / 10.0 - 1.0), 0},
        {"out of order: the last matching range wins", kOutOfOrder, 0.3f, 0.0f, 1e-7f},
        {"descending X: at X1", kDescending, 1.0f, 0.0f, 0},
        {"descending X: inside", kDescending, 0.25f, 0.0f, 0},
        {"descending X: at X5", kDescending, -1.0f, 0.0f, 0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", input " + std::to_string(c.input));
        setCurve(c.curve);
        EXPECT_NEAR(shape(c.input), c.expected, c.tolerance);
    }
}

TEST_F(Zk4Shaping, DefaultPointsGiveSilence) {
    // The default points are the identity from -60 to 0, so the curve covers inputs from -6 to 0.
    // Here -6.01f gives t = -60.1, just below X1, and 0.0001f lies just above X5.
    for (const float input : {0.5f, 1.0f, 0.0001f, -6.01f, -7.0f, 100.0f, -1e6f}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(shape(input), 0.0f) << "outside the curve the output is exactly 0";
    }
    for (const float input : {-6.0f, -4.5f, -3.3f, -1.7f, -0.1f, 0.0f}) {
        SCOPED_TRACE(input);
        EXPECT_NEAR(shape(input), 0.0f, 1e-6f) << "inside, only rounding is left";
    }
}

TEST_F(Zk4Shaping, WritesExactlyTheStretch) {
    // A marker that shaping does not produce here: 0.125 gives t = 1.25, height 2.5 and output
    // 0.125. Samples 10 to 14 must change and the others keep 9.
    constexpr float kUntouched = 9.0f;
    std::fill_n(audio.buffer(kInput), audio.blockSize(), 0.125f);
    std::fill_n(audio.buffer(kOutput), audio.blockSize(), kUntouched);
    setCurve(kBent);
    audio.processStretch(10, 5);
    const float* output = audio.buffer(kOutput);
    for (int32_t p = 0; p < audio.blockSize(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(output[p], p >= 10 && p < 15 ? 0.125f : kUntouched);
    }
    EXPECT_TRUE(audio.guardsIntact(kInput));
    EXPECT_TRUE(audio.guardsIntact(kOutput));
}

TEST(Zk4ShapingTable, AnnouncesOutputRunningAtOpen) {
    pxhost::AudioInstance audio(utilkit(), row(kModule));
    // No input state is set, so the announcement has to come from opening alone.
    audio.open();
    EXPECT_EQ(audio.pin(kOutput).out_state, ST_RUN);
}

TEST_F(Zk4Shaping, AnnouncesTheOutputStateOfInput) {
    // The fixture leaves INPUT at ST_RUN, so each entry in this order is a real change.
    for (const state_type input : {ST_STOP, ST_RUN, ST_ONE_OFF, ST_RUN}) {
        SCOPED_TRACE(input);
        // Moves the clock on, so that a state clock left over from an earlier change cannot match.
        audio.run(10);
        audio.setInputState(kInput, input);
        audio.run(0);
        EXPECT_EQ(audio.pin(kOutput).out_state, input == ST_RUN ? ST_RUN : ST_ONE_OFF);
        EXPECT_EQ(audio.pin(kOutput).out_state_clock, audio.clock());
    }
}

TEST_F(Zk4Shaping, SleepsOneBlockAfterInputStops) {
    // 40 + 24 samples make the 64 of one block; at 40 the module must still be awake.
    audio.setInputState(kInput, ST_STOP);
    audio.run(40);
    EXPECT_FALSE(audio.sleeping());
    audio.run(kBlockSize - 40);
    EXPECT_TRUE(audio.sleeping()) << "a block's worth of samples after INPUT stopped";
    EXPECT_EQ(audio.count(HOST_SLEEP), 1u);
}

TEST_F(Zk4Shaping, NewPointWhileInputIsConstantRestartsTheCount) {
    audio.setInputState(kInput, ST_STOP);
    audio.run(40);
    audio.setValueFloat(kX1, -50.0f);
    // Had the count gone on from 40, sleep would come 24 samples into this run. After a restart,
    // 63 samples are still one short.
    audio.run(kBlockSize - 1);
    EXPECT_FALSE(audio.sleeping());
    audio.run(1);
    EXPECT_TRUE(audio.sleeping()) << "a block's worth of samples after the new point";
}

TEST_F(Zk4Shaping, StreamingInputNeverSleeps) {
    audio.setInputState(kInput, ST_STOP);
    audio.run(40);
    // Streaming again 40 samples into the count cancels it, and the 640 that follow are ten whole
    // blocks.
    audio.setInputState(kInput, ST_RUN);
    audio.run(640);
    EXPECT_FALSE(audio.sleeping());
    EXPECT_EQ(audio.count(HOST_SLEEP), 0u);
}

TEST_F(Zk4Shaping, KeepsShapingWhileCountingDown) {
    setCurve(kBent);
    // ST_STOP starts the count but does not end the shaping: the sample still gets the value it
    // has on kBent while streaming.
    audio.setInputState(kInput, ST_STOP);
    audio.run(0);
    EXPECT_EQ(shape(0.25f), 0.25f);
}

}  // namespace
