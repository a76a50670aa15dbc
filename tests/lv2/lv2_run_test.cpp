// The bundle binaries driven as an LV2 host drives them: run() calls nothing the audio
// thread must not call, and a module's events land at the same samples as in the
// reference host when run() cuts time into stretches of any length.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "plugin_library.h"
#include "realtime_watch.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 64;
constexpr uint32_t kMostFrames = 1000;  // the longest run() of the tests

std::string bundleBinary(const std::string& plugin) {
    return std::string(PX_PLUGIN_DIR) + "/" + plugin + ".lv2/" + plugin + ".so";
}

// The host side an LV2 host gives: URIDs and the options naming the largest block.
class Lv2Host {
public:
    Lv2Host() {
        m_map = {this, &Lv2Host::map};
        m_options[0] = {LV2_OPTIONS_INSTANCE,
                        0,
                        map(this, LV2_BUF_SIZE__maxBlockLength),
                        sizeof m_block,
                        map(this, "http://lv2plug.in/ns/ext/atom#Int"),
                        &m_block};
        m_options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        m_map_feature = {LV2_URID__map, &m_map};
        m_options_feature = {LV2_OPTIONS__options, m_options};
        m_bounded_feature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    }
    const LV2_Feature* const* features() const { return m_features; }

private:
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& uris = static_cast<Lv2Host*>(handle)->m_uris;
        for (size_t i = 0; i < uris.size(); ++i) {
            if (uris[i] == uri) {
                return static_cast<LV2_URID>(i + 1);
            }
        }
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    std::vector<std::string> m_uris;
    int32_t m_block = kBlock;
    LV2_URID_Map m_map{};
    LV2_Options_Option m_options[2]{};
    LV2_Feature m_map_feature{};
    LV2_Feature m_options_feature{};
    LV2_Feature m_bounded_feature{};
    const LV2_Feature* m_features[4]{&m_map_feature, &m_options_feature, &m_bounded_feature,
                                     nullptr};
};

// One plug-in of a bundle binary, every port connected to a buffer of its own.
class Lv2Plugin {
public:
    Lv2Plugin(const std::string& plugin, const std::string& uri, size_t ports,
              double rate = kRate) {
        m_library = dlopen(bundleBinary(plugin).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_library == nullptr) {
            ADD_FAILURE() << dlerror();
            return;
        }
        const auto entry =
            reinterpret_cast<LV2_Descriptor_Function>(dlsym(m_library, "lv2_descriptor"));
        for (uint32_t i = 0; entry != nullptr && entry(i) != nullptr; ++i) {
            if (uri == entry(i)->URI) {
                m_descriptor = entry(i);
            }
        }
        if (m_descriptor == nullptr) {
            ADD_FAILURE() << uri << " not found in " << plugin;
            return;
        }
        m_handle = m_descriptor->instantiate(m_descriptor, rate, "", m_host.features());
        m_buffers.assign(ports, std::vector<float>(kMostFrames));
        for (size_t p = 0; p < ports; ++p) {
            for (uint32_t f = 0; f < kMostFrames; ++f) {
                m_buffers[p][f] = static_cast<float>(0.5 * std::sin(0.05 * (f + 100 * p)));
            }
            m_descriptor->connect_port(m_handle, static_cast<uint32_t>(p), m_buffers[p].data());
        }
        m_descriptor->activate(m_handle);
    }
    ~Lv2Plugin() {
        if (m_handle != nullptr) {
            m_descriptor->deactivate(m_handle);
            m_descriptor->cleanup(m_handle);
        }
        if (m_library != nullptr) {
            dlclose(m_library);
        }
    }
    bool ready() const { return m_handle != nullptr; }
    float& port(size_t p) { return m_buffers[p][0]; }
    void run(uint32_t frames) { m_descriptor->run(m_handle, frames); }

private:
    Lv2Host m_host;
    void* m_library = nullptr;
    const LV2_Descriptor* m_descriptor = nullptr;
    LV2_Handle m_handle = nullptr;
    std::vector<std::vector<float>> m_buffers;
};

// Every exported module, with the number of its ports and a control input to change.
struct Exported {
    const char* plugin;
    const char* uri;
    size_t ports;
    int control;  // port index of a control input, -1 for none
    float value;
};

const Exported kExported[] = {
    {"matrixdec", "urn:px:matrixdec:ZK_Mid_SideToStereo-A", 4, -1, 0.0f},
    {"matrixenc", "urn:px:matrixenc:ZK_StereoToMid_Side-A", 4, -1, 0.0f},
    {"utilkit", "urn:px:utilkit:zk_4Shaping", 12, 3, -20.0f},
    {"utilkit", "urn:px:utilkit:zk_Choke3", 3, 1, 0.001f},
    {"utilkit", "urn:px:utilkit:zk_DSPFloatScaler", 4, 1, 3.0f},
    {"example", "urn:px:example:ex_Gain", 3, 1, 0.5f},
};

// Stretches shorter than a block, as long as one, across blocks, and past the block length
// the host named (a host that breaks its own bound is still served).
const uint32_t kRunLengths[] = {1, 63, 64, 200, 7, kMostFrames};

TEST(Lv2Run, RunCallsNothingTheAudioThreadMustNotCall) {
    if (!pxrt::interposed()) {
        GTEST_SKIP() << "the C library's functions are not watched in this build";
    }
    for (const Exported& row : kExported) {
        SCOPED_TRACE(row.uri);
        Lv2Plugin plugin(row.plugin, row.uri, row.ports);
        ASSERT_TRUE(plugin.ready());
        pxrt::Tally tally;
        for (int pass = 0; pass < 2; ++pass) {
            for (const uint32_t frames : kRunLengths) {
                if (row.control >= 0 && frames == 7) {
                    plugin.port(static_cast<size_t>(row.control)) = row.value * (pass + 1);
                }
                const pxrt::Watching watching(&tally);
                plugin.run(frames);
            }
        }
        EXPECT_EQ(tally.total(), 0u) << pxrt::describe(tally, pxrt::CallKind::kAllocation)
                                     << pxrt::describe(tally, pxrt::CallKind::kLock)
                                     << pxrt::describe(tally, pxrt::CallKind::kSleep)
                                     << pxrt::describe(tally, pxrt::CallKind::kIo);
    }
}

// zk_Choke3 posts its own events to switch its output: at 1000 Hz its first phase lasts
// 5000 samples (the default period, read at open), then 48 samples on, 24 off. Whatever
// lengths run() is called with, the output after each call is the reference host's after
// the same samples; the scaler's output follows a control change at the next run().
TEST(Lv2Run, ControlOutputsFollowTheReferenceHostAcrossRunCalls) {
    struct Row {
        const char* uri;
        int32_t module;
        double rate;
        size_t ports;
        std::vector<std::pair<size_t, float>> settings;  // port index (= pin number), value
        size_t output;
        size_t values_seen;  // different output values after the runs
    };
    const Row rows[] = {
        {"urn:px:utilkit:zk_Choke3", 5, 1000.0, 3, {{1, 0.048f}, {2, 0.024f}}, 0, 2},
        {"urn:px:utilkit:zk_DSPFloatScaler", 8, kRate, 4, {{0, 2.0f}, {1, 3.0f}, {2, -1.0f}}, 3, 1},
    };
    std::string error;
    const auto library =
        pxhost::PluginLibrary::load(std::string(PX_PLUGIN_DIR) + "/utilkit.so", &error);
    ASSERT_NE(library, nullptr) << error;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uri);
        Lv2Plugin plugin("utilkit", row.uri, row.ports, row.rate);
        ASSERT_TRUE(plugin.ready());
        pxhost::AudioConfig config;
        config.sample_rate = static_cast<float>(row.rate);
        config.block_size = kBlock;
        pxhost::AudioInstance reference(*library, row.module, config);
        reference.open();
        for (const auto& [port, value] : row.settings) {
            plugin.port(port) = value;
            reference.setValueFloat(static_cast<int32_t>(port), value);
        }
        const size_t output = row.output;
        std::vector<float> seen;
        for (int i = 0; i < 200; ++i) {
            const uint32_t frames = kRunLengths[i % std::size(kRunLengths)] % 101;
            plugin.run(frames);
            reference.run(static_cast<int32_t>(frames));
            EXPECT_EQ(plugin.port(output), reference.memberFloat(static_cast<int32_t>(output)))
                << "after run " << i;
            seen.push_back(plugin.port(output));
        }
        EXPECT_TRUE(reference.findings().empty());
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(static_cast<size_t>(std::unique(seen.begin(), seen.end()) - seen.begin()),
                  row.values_seen);
    }
}

}  // namespace
