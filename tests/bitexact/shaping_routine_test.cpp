// zk_4Shaping's vectorised routine against the scalar reference, bit for bit: each
// instruction-set path called directly, with the curve's points falling on every lane of a
// vector, at every start offset within the widest vector and with stretches ending anywhere
// in one; then the routine the loaded plug-in chose, through the reference host. Curves with
// points ascending, equal, descending and shuffled, with zero-width segments and special
// points, each through both ways of picking the segment (the table lookup for points in
// ascending order, the range tests for any order); random samples of every kind, both buffer
// layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "fenced_buffers.h"
#include "float_patterns.h"
#include "shaping_paths.h"
#include "shaping_reference.h"
#include "zk_module_support.h"

namespace {

using reference::ShapingCurve;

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
        {"ascending with ties", {{-5, 0, 0, 0, 5}, {1, 2, 3, 4, 5}}},
        {"ascending from and to infinity", {{-inf, -10, 0, 10, inf}, {0, 1, 5, -inf, 1}}},
        {"out of order", {{0, 5, 2, 8, 10}, {0, 10, 2, 8, 10}}},
        {"shuffled", {{5, -5, 10, 0, -10}, {1, 2, 3, 4, 5}}},
        {"ascending but the last", {{-10, -5, 0, 5, 2}, {1, 2, 3, 4, 5}}},
        {"descending", {{10, 5, 0, -5, -10}, {20, 20, 20, 20, 20}}},
        {"zero-width last segment", {{0, 2.5f, 5, 10, 10}, {0, 5, 7.5f, 7, 20}}},
        {"zero-width last segment at zero, Y4 -0.0", {{-10, -5, -2, 0, 0}, {1, 2, 3, -0.0f, 5}}},
        {"all points equal", {{3, 3, 3, 3, 3}, {1, 2, 3, 4, 5}}},
        {"NaN and infinite points", {{-inf, -10, nan, 10, inf}, {0, nan, 5, -inf, 1}}},
        {"ascending but NaN first", {{nan, -10, 0, 10, 20}, {0, 1, 5, 2, 1}}},
        {"signed zeros", {{-0.0f, 0.0f, -0.0f, 0.0f, 10}, {-0.0f, 0.0f, 5, -0.0f, 0.0f}}},
    };
    std::mt19937 engine(99u);
    for (int i = 0; i < 6; ++i) {
        ShapingCurve curve = randomCurve(engine);
        cases.push_back({"random points", curve});
        std::sort(curve.x.begin(), curve.x.end());
        cases.push_back({"random points, sorted", curve});
    }
    return cases;
}

// The samples at each point of the curve and next to it, where one range ends and the next
// begins: 15 of them.
std::vector<uint32_t> boundarySamples(const ShapingCurve& curve) {
    std::vector<uint32_t> bits;
    for (const float x : curve.x) {
        const float at = x / 10.0f;
        for (const float r : {at, std::nextafter(at, -1e9f), std::nextafter(at, 1e9f)}) {
            bits.push_back(bitsOf(r));
        }
    }
    return bits;
}

// `boundaries` repeated `repeats` times; then samples of every kind, alternating with
// samples in [-8, 8), where the curves above lie, up to `size` samples.
std::vector<uint32_t> testInput(const ShapingCurve& curve, size_t repeats, size_t size,
                                pxtest::FloatPatterns& patterns, std::mt19937& engine) {
    std::vector<uint32_t> bits;
    const std::vector<uint32_t> boundaries = boundarySamples(curve);
    for (size_t i = 0; i < repeats; ++i) {
        bits.insert(bits.end(), boundaries.begin(), boundaries.end());
    }
    std::uniform_real_distribution<float> onCurve(-8.0f, 8.0f);
    while (bits.size() < size) {
        bits.push_back(bits.size() % 2 == 0 ? patterns.next() : bitsOf(onCurve(engine)));
    }
    bits.resize(size);
    return bits;
}

std::vector<float> floatsOf(const std::vector<uint32_t>& bits) {
    std::vector<float> values(bits.size());
    std::memcpy(values.data(), bits.data(), bits.size() * sizeof(float));
    return values;
}

// Where two NaNs meet in a multiplication or an addition, IEEE 754 leaves open which one
// comes out, and the compiler orders the operands either way: a NaN is then right whatever
// its sign and payload.
bool sameResult(uint32_t got, uint32_t want) {
    return got == want || (pxtest::isNanBits(got) && pxtest::isNanBits(want));
}

// The curve as prepared and, for points in ascending order, the same curve through the range
// tests too: both ways of picking the segment must give the reference's bits there.
struct Way {
    const char* what;
    shaping::Curve curve;
};

std::vector<Way> waysOf(const ShapingCurve& points) {
    const shaping::Curve prepared = pxtest::preparedCurve(points);
    if (!prepared.ascending) {
        return {{"range tests", prepared}};
    }
    shaping::Curve tested = prepared;
    tested.ascending = false;
    return {{"table lookup", prepared}, {"range tests", tested}};
}

using Path = pxtest::ShapingPath;

class ShapingPath : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (!GetParam().available()) {
            GTEST_SKIP() << "this processor has no " << GetParam().instructions;
        }
    }
};

// Each of the 15 boundary samples reaches every lane: they repeat with a period (15) prime
// to every vector width (4, 8, 16), 16 times over, before samples of every kind follow.
// Every start offset within the widest vector, counts around each width, separate and in
// place: the whole output buffer must come out as the reference leaves it, so a write
// outside the stretch shows too.
TEST_P(ShapingPath, MatchesTheReferenceBitForBit) {
    constexpr size_t kSize = 320;
    constexpr size_t kRepeats = 16;
    constexpr int32_t kOffsets = 17;
    const int32_t counts[] = {-1, 0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 300};
    const shaping::Kernel fast = GetParam().shape;
    pxtest::FloatPatterns patterns(17u);
    std::mt19937 engine(23u);
    for (const CurveCase& c : curveCases()) {
        const std::vector<uint32_t> input = testInput(c.curve, kRepeats, kSize, patterns, engine);
        std::vector<uint32_t> before(kSize);
        patterns.fill(before);
        for (const Way& way : waysOf(c.curve)) {
            const shaping::Curve& prepared = way.curve;
            for (bool in_place : {false, true}) {
                for (int32_t offset = 0; offset < kOffsets; ++offset) {
                    for (int32_t count : counts) {
                        std::vector<float> in = floatsOf(input);
                        std::vector<float> out = floatsOf(before);
                        float* got = in_place ? in.data() : out.data();
                        fast(prepared, in.data() + offset, got + offset, count);
                        const std::vector<float> source = floatsOf(input);
                        std::vector<float> expected = floatsOf(in_place ? input : before);
                        reference::fourSegmentShaping(c.curve, source.data() + offset,
                                                      expected.data() + offset, count);
                        for (size_t i = 0; i < kSize; ++i) {
                            const uint32_t g = bitsOf(got[i]);
                            const uint32_t w = bitsOf(expected[i]);
                            if (!sameResult(g, w)) {
                                ADD_FAILURE()
                                    << c.what << ", " << way.what
                                    << (in_place ? ", in place" : ", separate") << ", offset "
                                    << offset << ", count " << count << ": sample " << i << " is 0x"
                                    << std::hex << g << " instead of 0x" << w << " (input 0x"
                                    << input[i] << ")";
                                return;
                            }
                        }
                    }
                }
            }
        }
    }
}

// The table lookup is right only where the ranges neither overlap nor leave gaps: with the
// points in ascending order, ties allowed, and none NaN.
TEST(ShapingCurve, LooksUpTheSegmentOnlyForPointsInAscendingOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        std::array<float, 5> x;
        bool ascending;
    } cases[] = {
        {{-60, -45, -30, -15, 0}, true},
        {{-5, 0, 0, 0, 5}, true},
        {{3, 3, 3, 3, 3}, true},
        {{-inf, -10, 0, 10, inf}, true},
        {{-0.0f, 0.0f, -0.0f, 0, 1}, true},
        {{10, 5, 0, -5, -10}, false},
        {{5, -5, 10, 0, -10}, false},
        {{-10, -5, 0, 5, 2}, false},
        {{nan, -10, 0, 10, 20}, false},
        {{-10, -5, nan, 5, 10}, false},
        {{-10, -5, 0, 5, nan}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pxtest::preparedCurve({c.x, {1, 2, 3, 4, 5}}).ascending, c.ascending)
            << c.x[0] << " " << c.x[1] << " " << c.x[2] << " " << c.x[3] << " " << c.x[4];
    }
}

TEST_P(ShapingPath, TouchesNothingOutsideTheStretch) {
    const shaping::Kernel fast = GetParam().shape;
    const shaping::Curve prepared = pxtest::preparedCurve(curveCases().front().curve);
    pxtest::FencedBuffers fenced(2);
    ASSERT_TRUE(fenced.valid());
    const int32_t size = fenced.samples();
    for (bool in_place : {false, true}) {
        std::fill_n(fenced.buffer(0), size, -0.25f);
        float* input = fenced.buffer(0);
        float* output = fenced.buffer(in_place ? 0 : 1);
        for (int32_t count = 0; count <= 40; ++count) {
            SCOPED_TRACE("count " + std::to_string(count) + (in_place ? ", in place" : ""));
            fast(prepared, input, output, count);
            const int32_t end = size - count;
            fast(prepared, input + end, output + end, count);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shaping, ShapingPath, ::testing::ValuesIn(pxtest::kShapingPaths),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             return std::string(info.param.name);
                         });

TEST(ShapingDispatch, PicksTheWidestPathTheProcessorHas) {
    const Path* widest = nullptr;
    for (const Path& path : pxtest::kShapingPaths) {
        if (path.available()) {
            widest = &path;
        }
    }
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(shaping::widestKernel(), widest->shape) << widest->name;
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
            pxhost::AudioInstance host(zk_support::utilkit(), zk_support::row("zk_4Shaping"),
                                       config);
            host.open();
            for (int32_t k = 0; k < 5; ++k) {
                host.setValueFloat(kX1 + k, c.curve.x[static_cast<size_t>(k)]);
                host.setValueFloat(kY1 + k, c.curve.y[static_cast<size_t>(k)]);
            }
            host.setInputState(kInput, ST_RUN);
            host.run(0);

            const std::vector<uint32_t> input = testInput(c.curve, 1, kBlockSize, patterns, engine);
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
                ASSERT_TRUE(sameResult(got, want))
                    << "sample " << i << ": 0x" << std::hex << got << " instead of 0x" << want
                    << " (input 0x" << input[at] << ")";
            }
            EXPECT_TRUE(host.findings().empty()) << host.findings().front();
        }
    }
}

}  // namespace
