// The vectorised mid/side routines against the scalar reference, bit for bit: each
// instruction-set path the plug-ins can choose, called directly, and then the routine the
// loaded plug-ins chose, through the reference host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "audio_instance.h"
#include "fenced_buffers.h"
#include "float_patterns.h"
#include "loaded_plugin.h"
#include "midside_paths.h"
#include "midside_reference.h"

namespace {

using midside::DecodeOp;
using midside::EncodeOp;
using midside::Kernel;
using pxtest::FloatPatterns;
using pxtest::isNanBits;
using pxtest::kQuietBit;

using Path = pxtest::MidSidePath;
using pxtest::kMidSidePaths;

struct Routine {
    const char* name;
    const char* plugin;
    Kernel reference;
    Kernel Path::*fast;
};

// Test reports name a routine by its name.
void PrintTo(const Routine& routine, std::ostream* os) { *os << routine.name; }

const Routine kRoutines[] = {
    {"Decode", "matrixdec", &reference::midSideDecode, &Path::decode},
    {"Encode", "matrixenc", &reference::midSideEncode, &Path::encode},
};

uint32_t bitsOf(const float& value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::vector<float> floatsOf(const std::vector<uint32_t>& bits) {
    std::vector<float> values(bits.size());
    std::memcpy(values.data(), bits.data(), bits.size() * sizeof(float));
    return values;
}

// Whether a routine's result matches the reference's at a position whose inputs were a
// and b. Exact bits, except that with NaN in both inputs a sum may carry either input's
// (quieted) NaN: IEEE 754 leaves that choice open, and the compiler may order the operands
// of an addition either way.
bool sameResult(uint32_t actual, uint32_t expected, uint32_t a, uint32_t b) {
    if (actual == expected) {
        return true;
    }
    return isNanBits(a) && isNanBits(b) && (actual == (a | kQuietBit) || actual == (b | kQuietBit));
}

// Where the outputs are, relative to the inputs.
enum class Layout { kSeparate, kInPlace, kCrossed };

const char* layoutName(Layout layout) {
    switch (layout) {
    case Layout::kSeparate:
        return "separate";
    case Layout::kInPlace:
        return "in place";
    case Layout::kCrossed:
        return "crossed in place";
    }
    return "";
}

// Four buffers of kSize samples, outputs possibly shared with inputs.
struct Buffers {
    static constexpr size_t kSize = 1100;

    Buffers(const std::vector<uint32_t>& in1_bits, const std::vector<uint32_t>& in2_bits,
            const std::vector<uint32_t>& out_bits)
        : in1(floatsOf(in1_bits)),
          in2(floatsOf(in2_bits)),
          out1(floatsOf(out_bits)),
          out2(floatsOf(out_bits)) {}

    void run(Kernel kernel, Layout layout, int32_t offset, int32_t count) {
        float* o1 = out1.data();
        float* o2 = out2.data();
        if (layout == Layout::kInPlace) {
            o1 = in1.data();
            o2 = in2.data();
        } else if (layout == Layout::kCrossed) {
            o1 = in2.data();
            o2 = in1.data();
        }
        kernel(in1.data() + offset, in2.data() + offset, o1 + offset, o2 + offset, count);
    }

    std::vector<float> in1;
    std::vector<float> in2;
    std::vector<float> out1;
    std::vector<float> out2;
};

class MidSidePath : public ::testing::TestWithParam<std::tuple<Path, Routine>> {
protected:
    void SetUp() override {
        if (!std::get<0>(GetParam()).available()) {
            GTEST_SKIP() << "this processor has no " << std::get<0>(GetParam()).instructions;
        }
    }
};

// Every start offset within a vector's width, counts around each vector width and the
// unrolled widths, and every layout the host may use: the whole of each buffer must come
// out as the reference leaves it, so a write outside the stretch shows too.
TEST_P(MidSidePath, MatchesTheReferenceBitForBit) {
    const auto& [path, routine] = GetParam();
    const Kernel fast = path.*routine.fast;
    const int32_t counts[] = {-1, 0,  1,  3,  4,  5,  7,   8,   9,    15,  16,
                              17, 31, 32, 33, 63, 65, 100, 257, 1024, 1031};
    FloatPatterns patterns(20240611u);
    std::vector<uint32_t> in1(Buffers::kSize);
    std::vector<uint32_t> in2(Buffers::kSize);
    std::vector<uint32_t> out(Buffers::kSize);
    for (Layout layout : {Layout::kSeparate, Layout::kInPlace, Layout::kCrossed}) {
        for (int32_t offset = 0; offset < 8; ++offset) {
            for (int32_t count : counts) {
                patterns.fill(in1);
                patterns.fill(in2);
                patterns.fill(out);
                Buffers actual(in1, in2, out);
                Buffers expected(in1, in2, out);
                actual.run(fast, layout, offset, count);
                expected.run(routine.reference, layout, offset, count);
                const std::vector<float>* got[] = {&actual.in1, &actual.in2, &actual.out1,
                                                   &actual.out2};
                const std::vector<float>* want[] = {&expected.in1, &expected.in2, &expected.out1,
                                                    &expected.out2};
                for (size_t buffer = 0; buffer < 4; ++buffer) {
                    for (size_t i = 0; i < Buffers::kSize; ++i) {
                        const uint32_t g = bitsOf((*got[buffer])[i]);
                        const uint32_t w = bitsOf((*want[buffer])[i]);
                        if (!sameResult(g, w, in1[i], in2[i])) {
                            ADD_FAILURE()
                                << layoutName(layout) << ", offset " << offset << ", count "
                                << count << ": buffer " << buffer << " sample " << i << " is 0x"
                                << std::hex << g << " instead of 0x" << w << " (inputs 0x" << in1[i]
                                << ", 0x" << in2[i] << ")";
                            return;
                        }
                    }
                }
            }
        }
    }
}

TEST_P(MidSidePath, TouchesNothingOutsideTheStretch) {
    const auto& [path, routine] = GetParam();
    const Kernel fast = path.*routine.fast;
    pxtest::FencedBuffers fenced(4);
    ASSERT_TRUE(fenced.valid());
    const int32_t size = fenced.samples();
    for (int32_t k = 0; k < 2; ++k) {
        std::fill_n(fenced.buffer(static_cast<size_t>(k)), size, 0.5f);
    }
    for (bool in_place : {false, true}) {
        float* out1 = fenced.buffer(in_place ? 0 : 2);
        float* out2 = fenced.buffer(in_place ? 1 : 3);
        for (int32_t count = 0; count <= 40; ++count) {
            SCOPED_TRACE("count " + std::to_string(count) + (in_place ? ", in place" : ""));
            fast(fenced.buffer(0), fenced.buffer(1), out1, out2, count);
            const int32_t end = size - count;
            fast(fenced.buffer(0) + end, fenced.buffer(1) + end, out1 + end, out2 + end, count);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MidSide, MidSidePath,
                         ::testing::Combine(::testing::ValuesIn(kMidSidePaths),
                                            ::testing::ValuesIn(kRoutines)),
                         [](const ::testing::TestParamInfo<MidSidePath::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

TEST(MidSideDispatch, PicksTheWidestPathTheProcessorHas) {
    const Path* widest = nullptr;
    for (const Path& path : kMidSidePaths) {
        if (path.available()) {
            widest = &path;
        }
    }
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(midside::widestKernel<DecodeOp>(), widest->decode) << widest->name;
    EXPECT_EQ(midside::widestKernel<EncodeOp>(), widest->encode) << widest->name;
}

// The routine the plug-in chose, called by the host in stretches of odd lengths that
// start at odd offsets, in both buffer layouts the host offers.
TEST(MidSidePlugins, MatchTheReferenceThroughTheHost) {
    constexpr int32_t kBlockSize = 200;
    const int32_t stretches[] = {1, 6, 13, 8, 37, 64, 2, 69};
    FloatPatterns patterns(7u);
    for (const Routine& routine : kRoutines) {
        for (bool in_place : {false, true}) {
            SCOPED_TRACE(std::string(routine.plugin) + (in_place ? " in place" : " separate"));
            pxhost::AudioConfig config;
            config.block_size = kBlockSize;
            config.in_place = in_place;
            config.check_stretch_writes = true;
            pxhost::AudioInstance host(pxtest::plugin(routine.plugin), 0, config);
            host.open();
            std::vector<uint32_t> in1(kBlockSize);
            std::vector<uint32_t> in2(kBlockSize);
            patterns.fill(in1);
            patterns.fill(in2);
            std::memcpy(host.buffer(0), in1.data(), kBlockSize * sizeof(float));
            std::memcpy(host.buffer(1), in2.data(), kBlockSize * sizeof(float));
            for (int32_t length : stretches) {
                host.run(length);
            }
            ASSERT_EQ(host.clock(), static_cast<uint32_t>(kBlockSize));

            std::vector<float> out1(kBlockSize);
            std::vector<float> out2(kBlockSize);
            const std::vector<float> a = floatsOf(in1);
            const std::vector<float> b = floatsOf(in2);
            routine.reference(a.data(), b.data(), out1.data(), out2.data(), kBlockSize);
            for (int32_t i = 0; i < kBlockSize; ++i) {
                const auto at = static_cast<size_t>(i);
                EXPECT_TRUE(
                    sameResult(bitsOf(host.buffer(2)[i]), bitsOf(out1[at]), in1[at], in2[at]))
                    << "output 1, sample " << i;
                EXPECT_TRUE(
                    sameResult(bitsOf(host.buffer(3)[i]), bitsOf(out2[at]), in1[at], in2[at]))
                    << "output 2, sample " << i;
            }
            EXPECT_TRUE(host.findings().empty()) << host.findings().front();
        }
    }
}

}  // namespace
