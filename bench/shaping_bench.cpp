// zk_4Shaping: the plug-in's processing routine as the host calls it, each instruction-set
// path called directly, the branch-free routine one sample at a time, and the scalar
// reference. Their bounds, copies of the same bytes (one input buffer to one output buffer),
// are in bounds_bench.cpp, with its own: shaping divides twice per sample in double, so it is
// bound by the divider, not by memory.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hosted_module.h"
#include "noise_feed.h"
#include "shaping_paths.h"
#include "shaping_per_sample.h"
#include "shaping_reference.h"

namespace {

using pxbench::reportRates;

constexpr int32_t kShapingRow = 1;  // zk_4Shaping in utilkit's registry
constexpr int32_t kInput = 0;
constexpr int32_t kX1 = 2;
constexpr int32_t kY1 = 7;
// One input read and one output written, four bytes each.
constexpr int64_t kBytesPerSample = 2 * sizeof(float);

// A soft-knee curve over the whole audio range [-1, 1] (-10 to 10 on the curve's scale), so
// that every sample is shaped and the segments change from sample to sample.
const reference::ShapingCurve kCurve{{-10, -5, 0, 5, 10}, {-10, -7, 0, 7, 10}};

void pluginRoutine(benchmark::State& state, bool in_place) {
    const auto block = static_cast<int32_t>(state.range(0));
    pxbench::HostedModule module("utilkit", kShapingRow, block, in_place);
    pxhost::AudioInstance& host = module.host();
    for (int32_t k = 0; k < 5; ++k) {
        host.setValueFloat(kX1 + k, kCurve.x[static_cast<size_t>(k)]);
        host.setValueFloat(kY1 + k, kCurve.y[static_cast<size_t>(k)]);
    }
    // A streaming input keeps the full-rate routine.
    host.setInputState(kInput, ST_RUN);
    host.run(0);
    pxbench::NoiseFeed noise;
    for (auto _ : state) {
        noise.next(module.buffer(kInput), block);
        module.process(block);
        benchmark::ClobberMemory();
    }
    reportRates(state, kBytesPerSample);
}

// A routine called directly on a block of noise, into the same buffer or another one.
template <typename Call>
void blockRoutine(benchmark::State& state, bool in_place, Call call) {
    const auto block = static_cast<int32_t>(state.range(0));
    std::vector<float> input(static_cast<size_t>(block));
    std::vector<float> output(static_cast<size_t>(block));
    float* out = in_place ? input.data() : output.data();
    pxbench::NoiseFeed noise;
    for (auto _ : state) {
        noise.next(input.data(), block);
        call(input.data(), out, block);
        benchmark::ClobberMemory();
    }
    reportRates(state, kBytesPerSample);
}

void referenceRoutine(benchmark::State& state, bool in_place) {
    blockRoutine(state, in_place, [](const float* in, float* out, int32_t count) {
        reference::fourSegmentShaping(kCurve, in, out, count);
    });
}

void perSampleRoutine(benchmark::State& state, bool in_place) {
    const shaping::Curve curve = pxtest::preparedCurve(kCurve);
    blockRoutine(state, in_place, [&curve](const float* in, float* out, int32_t count) {
        pxbench::shapePerSample(curve, in, out, count);
    });
}

void pathRoutine(benchmark::State& state, shaping::Kernel path, bool in_place) {
    const shaping::Curve curve = pxtest::preparedCurve(kCurve);
    blockRoutine(state, in_place, [&curve, path](const float* in, float* out, int32_t count) {
        path(curve, in, out, count);
    });
}

int registerAll() {
    for (bool in_place : {true, false}) {
        const std::string layout = in_place ? "/in_place" : "/separate";
        benchmark::RegisterBenchmark(("zk_4Shaping/process_entry" + layout).c_str(), pluginRoutine,
                                     in_place)
            ->Apply(pxbench::blockSizes);
        benchmark::RegisterBenchmark(("zk_4Shaping/reference" + layout).c_str(), referenceRoutine,
                                     in_place)
            ->Apply(pxbench::blockSizes);
        benchmark::RegisterBenchmark(("zk_4Shaping/per_sample" + layout).c_str(), perSampleRoutine,
                                     in_place)
            ->Apply(pxbench::blockSizes);
        for (const pxtest::ShapingPath& path : pxtest::kShapingPaths) {
            if (path.available()) {
                benchmark::RegisterBenchmark(
                    ("zk_4Shaping/direct_" + std::string(path.name) + layout).c_str(), pathRoutine,
                    path.shape, in_place)
                    ->Apply(pxbench::blockSizes);
            }
        }
    }
    return 0;
}

const int kRegistered = registerAll();

}  // namespace
