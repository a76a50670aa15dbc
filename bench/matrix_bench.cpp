// matrixdec and matrixenc: the plug-ins' processing routine as the host calls it, each
// instruction-set path called directly and the scalar reference. Their bounds, copies of the
// same bytes (two input buffers to two output buffers), are in bounds_bench.cpp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosted_module.h"
#include "midside_paths.h"
#include "midside_reference.h"

namespace {

using pxbench::fillAudio;
using pxbench::reportRates;

using Routine = void (*)(const float*, const float*, float*, float*, int32_t);

// Two inputs read and two outputs written, four bytes each.
constexpr int64_t kBytesPerSample = 4 * sizeof(float);
// Two seeds give the two inputs different noise, and fixed ones give the same noise to each
// routine and run, so their rates can be compared.
constexpr uint32_t kSeed1 = 1;
constexpr uint32_t kSeed2 = 2;

void pluginRoutine(benchmark::State& state, const std::string& plugin, bool in_place) {
    const auto block = static_cast<int32_t>(state.range(0));
    pxbench::HostedModule module(plugin, 0, block, in_place);
    fillAudio(module.buffer(0), block, kSeed1);
    fillAudio(module.buffer(1), block, kSeed2);
    for (auto _ : state) {
        module.process(block);
        // Tells the compiler that memory may have been read here, so it cannot drop stores whose
        // results are not looked at.
        benchmark::ClobberMemory();
    }
    reportRates(state, kBytesPerSample);
}

// One instruction-set path called directly on the host's buffers: what the plug-in costs
// on a processor whose widest path that is.
void pathRoutine(benchmark::State& state, const std::string& plugin, Routine path, bool in_place) {
    const auto block = static_cast<int32_t>(state.range(0));
    pxbench::HostedModule module(plugin, 0, block, in_place);
    fillAudio(module.buffer(0), block, kSeed1);
    fillAudio(module.buffer(1), block, kSeed2);
    // The addresses are looked up once, outside the timed loop. In place, buffer(2) answers the
    // address of buffer(0) and buffer(3) that of buffer(1), so the path writes over its own
    // inputs.
    const float* in1 = module.buffer(0);
    const float* in2 = module.buffer(1);
    float* out1 = module.buffer(2);
    float* out2 = module.buffer(3);
    for (auto _ : state) {
        path(in1, in2, out1, out2, block);
        benchmark::ClobberMemory();
    }
    reportRates(state, kBytesPerSample);
}

// Needs no plug-in: the routine runs on vectors of its own, and in place it gets the input
// pointers as its outputs too, so each call then works on what the last one wrote.
void referenceRoutine(benchmark::State& state, Routine routine, bool in_place) {
    const auto block = static_cast<int32_t>(state.range(0));
    std::vector<float> in1(static_cast<size_t>(block));
    std::vector<float> in2(static_cast<size_t>(block));
    std::vector<float> out1(static_cast<size_t>(block));
    std::vector<float> out2(static_cast<size_t>(block));
    fillAudio(in1.data(), block, kSeed1);
    fillAudio(in2.data(), block, kSeed2);
    float* o1 = in_place ? in1.data() : out1.data();
    float* o2 = in_place ? in2.data() : out2.data();
    for (auto _ : state) {
        routine(in1.data(), in2.data(), o1, o2, block);
        benchmark::ClobberMemory();
    }
    reportRates(state, kBytesPerSample);
}

int registerAll() {
    const struct {
        const char* plugin;
        Routine reference;
        // A pointer to a member: `path.*r.path` below takes the decode or the encode routine out
        // of one table entry, so a single loop registers both plug-ins.
        Routine pxtest::MidSidePath::*path;
    } routines[] = {{"matrixdec", &reference::midSideDecode, &pxtest::MidSidePath::decode},
                    {"matrixenc", &reference::midSideEncode, &pxtest::MidSidePath::encode}};
    for (const auto& r : routines) {
        for (bool in_place : {true, false}) {
            const std::string layout = in_place ? "/in_place" : "/separate";
            // A std::string, since two plain character pointers could not be joined with + into
            // names such as "matrixdec/process_entry/in_place".
            const std::string plugin = r.plugin;
            benchmark::RegisterBenchmark((plugin + "/process_entry" + layout).c_str(),
                                         pluginRoutine, plugin, in_place)
                ->Apply(pxbench::blockSizes);
            benchmark::RegisterBenchmark((plugin + "/reference" + layout).c_str(), referenceRoutine,
                                         r.reference, in_place)
                ->Apply(pxbench::blockSizes);
            for (const pxtest::MidSidePath& path : pxtest::kMidSidePaths) {
                // A path is registered where the processor can run it; calling another would stop
                // the whole run on an illegal instruction.
                if (path.available()) {
                    benchmark::RegisterBenchmark((plugin + "/direct_" + path.name + layout).c_str(),
                                                 pathRoutine, plugin, path.*r.path, in_place)
                        ->Apply(pxbench::blockSizes);
                }
            }
        }
    }
    return 0;
}

// Initialising this constant runs the registration before main, so the benchmarks are already
// listed when the library looks for them.
const int kRegistered = registerAll();

}  // namespace
