// A module of a built plug-in, opened by the reference host, and the shared parts of the
// benchmarks that call it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "plugin_library.h"

namespace pxbench {

// Block sizes 16, 64, 256, 1024 and 4096.
inline constexpr int64_t kSmallestBlock = 16;
inline constexpr int64_t kLargestBlock = 4096;
inline constexpr int kBlockStep = 4;

inline void blockSizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(kBlockStep)->Range(kSmallestBlock, kLargestBlock);
}

// Samples and bytes moved per second: `bytes_per_sample` counts every byte read and written.
inline void reportRates(benchmark::State& state, int64_t bytes_per_sample) {
    const int64_t samples = state.iterations() * state.range(0);
    state.SetItemsProcessed(samples);
    state.SetBytesProcessed(samples * bytes_per_sample);
}

// Audio in [-1, 1): what a patch carries, free of denormals.
inline void fillAudio(float* samples, int64_t count, uint32_t seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> audio(-1.0f, 1.0f);
    for (int64_t i = 0; i < count; ++i) {
        samples[i] = audio(engine);
    }
}

// The plug-in stays loaded for the whole run, as in a host session.
inline const pxhost::PluginLibrary& loadedPlugin(const std::string& name) {
    static std::map<std::string, std::unique_ptr<pxhost::PluginLibrary>> loaded;
    auto& slot = loaded[name];
    if (!slot) {
        std::string error;
        slot = pxhost::PluginLibrary::load(std::string(PX_PLUGIN_DIR) + "/" + name + ".so", &error);
        if (!slot) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
    }
    return *slot;
}

// One opened module with one block of audio buffers; process() calls the record's current
// processing routine directly, as the host's audio engine does.
class HostedModule {
public:
    HostedModule(const std::string& plugin, int32_t row, int32_t block_size, bool in_place)
        : m_host(loadedPlugin(plugin), row, config(block_size, in_place)) {
        m_host.open();
    }

    pxhost::AudioInstance& host() { return m_host; }
    float* buffer(int32_t pin) { return m_host.buffer(pin); }

    void process(int32_t count) {
        PXMod_struct_base2* record = m_host.record();
        record->process_entry(record->object, 0, count);
    }

private:
    static pxhost::AudioConfig config(int32_t block_size, bool in_place) {
        pxhost::AudioConfig c;
        c.block_size = block_size;
        c.in_place = in_place;
        return c;
    }

    pxhost::AudioInstance m_host;
};

}  // namespace pxbench
