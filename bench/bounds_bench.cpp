// The hardware bounds the routines are compared with: the same bytes moved by the C
// library's memcpy and by a plain copy loop at the widest vector width, from one buffer to
// another or from two to two. The copy loop also runs in place (each buffer copied onto
// itself), where each call loads what the previous one has just stored, as a routine called
// in place over and over does. Shaping has a second bound, its two double divisions a sample
// at the widest width (vector_divide.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hosted_module.h"
#include "noise_feed.h"
#include "vector_copy.h"
#include "vector_divide.h"

namespace {

using pxbench::fillAudio;
using pxbench::reportRates;

constexpr uint32_t kSeed = 1;
constexpr int32_t kMidSideRow = 0;
constexpr int32_t kShapingRow = 1;  // zk_4Shaping in utilkit's registry

void memcpyBound(benchmark::State& state, size_t buffers) {
    const auto block = static_cast<size_t>(state.range(0));
    std::vector<std::vector<float>> from(buffers, std::vector<float>(block));
    std::vector<std::vector<float>> to(buffers, std::vector<float>(block));
    for (auto& b : from) {
        fillAudio(b.data(), state.range(0), kSeed);
    }
    for (auto _ : state) {
        for (size_t k = 0; k < buffers; ++k) {
            std::memcpy(to[k].data(), from[k].data(), block * sizeof(float));
        }
        benchmark::ClobberMemory();
    }
    reportRates(state, static_cast<int64_t>(2 * buffers * sizeof(float)));
}

// The copy loop on the very buffers the reference host gives the module whose bytes it
// matches (matrixdec's for two buffers, zk_4Shaping's for one), so that both meet the same
// alignment: input k copied to output k, which in place is input k itself.
template <size_t kBuffers>
void copyBound(benchmark::State& state, bool in_place) {
    const auto block = static_cast<int32_t>(state.range(0));
    const pxbench::Copy<kBuffers> copy = pxbench::widestCopy<kBuffers>();
    pxbench::HostedModule module(kBuffers == 1 ? "utilkit" : "matrixdec",
                                 kBuffers == 1 ? kShapingRow : kMidSideRow, block, in_place);
    pxbench::CopyStreams<kBuffers> streams;
    for (size_t k = 0; k < kBuffers; ++k) {
        const auto input = static_cast<int32_t>(k);
        fillAudio(module.buffer(input), block, kSeed);
        streams.from[k] = module.buffer(input);
        streams.to[k] = module.buffer(static_cast<int32_t>(kBuffers) + input);
    }
    for (auto _ : state) {
        copy(streams, block);
        benchmark::ClobberMemory();
    }
    reportRates(state, static_cast<int64_t>(2 * kBuffers * sizeof(float)));
}

// The divisions on zk_4Shaping's own buffers, fed a fresh block every call as its benchmark
// feeds it: in place, a block divided over and over would sink into subnormal numbers, on
// which the divider is slower.
void divideBound(benchmark::State& state, bool in_place) {
    const auto block = static_cast<int32_t>(state.range(0));
    const pxbench::Divide divide = pxbench::widestDivide();
    pxbench::HostedModule module("utilkit", kShapingRow, block, in_place);
    float* input = module.buffer(0);
    float* output = module.buffer(1);
    pxbench::NoiseFeed noise;
    for (auto _ : state) {
        noise.next(input, block);
        divide(input, output, block);
        benchmark::ClobberMemory();
    }
    reportRates(state, static_cast<int64_t>(2 * sizeof(float)));
}

int registerAll() {
    for (bool in_place : {true, false}) {
        const std::string layout = in_place ? "/in_place" : "/separate";
        benchmark::RegisterBenchmark(("copy/1_buffer" + layout).c_str(), copyBound<1>, in_place)
            ->Apply(pxbench::blockSizes);
        benchmark::RegisterBenchmark(("copy/2_buffers" + layout).c_str(), copyBound<2>, in_place)
            ->Apply(pxbench::blockSizes);
        benchmark::RegisterBenchmark(("divide/2_a_sample" + layout).c_str(), divideBound, in_place)
            ->Apply(pxbench::blockSizes);
    }
    for (size_t buffers : {1, 2}) {
        benchmark::RegisterBenchmark(buffers == 1 ? "memcpy/1_buffer" : "memcpy/2_buffers",
                                     memcpyBound, buffers)
            ->Apply(pxbench::blockSizes);
    }
    return 0;
}

const int kRegistered = registerAll();

}  // namespace
