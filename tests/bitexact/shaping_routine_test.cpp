// zk_4Shaping's branch-free routine against the scalar reference, bit for bit, through the
// reference host: curves in order and out of order, with zero-width segments and special
// points, random samples of every kind, both buffer layouts and stretches at odd offsets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "zk_audio_module_support.h"
#include "audio_instance.h"
#include "float_patterns.h"
#include "shaping_reference.h"

namespace {

using reference::ShapingCurve;
using zk_audio_support::kRow4Shaping;

constexpr int32_t kInput = 0;
constexpr int32_t kOutput = 1;
constexpr int32_t kX1 = 2;
constexpr int32_t kY1 = 7;
constexpr int32_t kBlockSize = 200;
constexpr int32_t kStretches[] = {1, 6, 13, 8, 37, 64, 2, 69};  // one block in all

uint32_t bitsOf(const float& value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Points drawn from [-60, 60), in any order, with ties now and then.
ShapingCurve randomCurve(std::mt19937& engine) {
    std::uniform_real_distribution<float> point(-60.0f, 60.0f);
    ShapingCurve curve{};
    for (size_t k = 0; k < curve.x.size(); ++k) {
        curve.x[k] = engine() % 4 == 0 && k > 0 ? curve.x[k - 1] : point(engine);
        curve.y[k] = point(engine);
    }
    return curve;
}

struct CurveCase {
    const char* what;
    ShapingCurve curve;
};

std::vector<CurveCase> curveCases() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<CurveCase> cases{
        {"default points", {{-60, -45, -30, -15, 0}, {-60, -45, -30, -15, 0}}},
        {"bent", {{0, 2.5f, 5, 7.5f, 10}, {0, 5, 7.5f, 9, 10}}},
        {"out of order", {{0, 5, 2, 8, 10}, {0, 10, 2, 8, 10}}},
        {"descending", {{10, 5, 0, -5, -10}, {20, 20, 20, 20, 20}}},
        {"zero-width last segment", {{0, 2.5f, 5, 10, 10}, {0, 5, 7.5f, 7, 20}}},
        {"zero-width last segment at zero, Y4 -0.0", {{-10, -5, -2, 0, 0}, {1, 2, 3, -0.0f, 5}}},
        {"all points equal", {{3, 3, 3, 3, 3}, {1, 2, 3, 4, 5}}},
        {"NaN and infinite points", {{-inf, -10, nan, 10, inf}, {0, nan, 5, -inf, 1}}},
        {"signed zeros", {{-0.0f, 0.0f, -0.0f, 0.0f, 10}, {-0.0f, 0.0f, 5, -0.0f, 0.0f}}},
    };
    std::mt19937 engine(99u);
    for (int i = 0; i < 6; ++i) {
        cases.push_back({"random points", randomCurve(engine)});
    }
    return cases;
}

// Samples at each point of the curve and next to it, where one range ends and the next
// begins; then samples of every kind, alternating with samples in [-8, 8), where the
// curves above lie.
std::vector<uint32_t> testInput(const ShapingCurve& curve, pxtest::FloatPatterns& patterns,
                                std::mt19937& engine) {
    std::vector<uint32_t> bits;
    for (const float x : curve.x) {
        const float at = x / 10.0f;
        for (const float r : {at, std::nextafter(at, -1e9f), std::nextafter(at, 1e9f)}) {
            bits.push_back(bitsOf(r));
        }
    }
    std::uniform_real_distribution<float> onCurve(-8.0f, 8.0f);
    while (bits.size() < kBlockSize) {
        bits.push_back(bits.size() % 2 == 0 ? patterns.next() : bitsOf(onCurve(engine)));
    }
    return bits;
}

TEST(ShapingRoutine, MatchesTheReferenceBitForBit) {
    pxtest::FloatPatterns patterns(5u);
    std::mt19937 engine(11u);
    for (const CurveCase& c : curveCases()) {
        for (bool in_place : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (in_place ? ", in place" : ", separate"));
            pxhost::AudioConfig config;
            config.block_size = kBlockSize;
            config.in_place = in_place;
            config.check_stretch_writes = true;
            pxhost::AudioInstance host(zk_audio_support::utilkit(), kRow4Shaping, config);
            host.open();
            for (int32_t k = 0; k < 5; ++k) {
                host.setValueFloat(kX1 + k, c.curve.x[static_cast<size_t>(k)]);
                host.setValueFloat(kY1 + k, c.curve.y[static_cast<size_t>(k)]);
            }
            host.setInputState(kInput, ST_RUN);
            host.run(0);

            const std::vector<uint32_t> input = testInput(c.curve, patterns, engine);
            std::vector<float> samples(kBlockSize);
            std::memcpy(samples.data(), input.data(), kBlockSize * sizeof(float));
            std::memcpy(host.buffer(kInput), input.data(), kBlockSize * sizeof(float));
            for (int32_t length : kStretches) {
                host.run(length);
            }
            std::vector<float> expected(kBlockSize);
            reference::fourSegmentShaping(c.curve, samples.data(), expected.data(), kBlockSize);
            for (int32_t i = 0; i < kBlockSize; ++i) {
                const auto at = static_cast<size_t>(i);
                const uint32_t got = bitsOf(host.buffer(kOutput)[i]);
                const uint32_t want = bitsOf(expected[at]);
                // Where two NaNs meet in a multiplication or an addition, IEEE 754 leaves open
                // which one comes out, and the compiler orders the operands either way: a NaN
                // is then right whatever its sign and payload.
                const bool both_nan = pxtest::isNanBits(got) && pxtest::isNanBits(want);
                ASSERT_TRUE(got == want || both_nan)
                    << "sample " << i << ": 0x" << std::hex << got << " instead of 0x" << want
                    << " (input 0x" << input[at] << ")";
            }
            EXPECT_TRUE(host.findings().empty()) << host.findings().front();
        }
    }
}

}  // namespace
