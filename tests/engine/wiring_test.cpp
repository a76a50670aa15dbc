// How the engine wires modules: value wires checked against their own module's pins,
// buffers shared in place only where that changes nothing, outputs left unwired, and
// modules in the order the file gives them.
#include "engine_fixture.h"

namespace pxtest {
namespace {

// A module of three pins reports its output while a wire leaves pin 5 of another.
TEST_F(EngineTest, ValueWiresFromHighPinsBesideModulesWithFewerPins) {
    const pxcli::Patch patch = this->patch(R"toml(
[modules.choke]
plugin = "utilkit"
module = "zk_Choke3"
set = { "On Period (S)" = 0.01, "Off Period (S)" = 0.01 }
[modules.bools]
plugin = "utilkit"
module = "zk_11Bools"
[modules.label]
plugin = "utilkit"
module = "zk_BoolLabel"
[modules.scale]
plugin = "utilkit"
module = "zk_DSPFloatScaler"
[wires]
values = ["bools.5 -> label.8", "choke.Float -> scale.INPUT"]
)toml");
    for (const bool threads : {false, true}) {
        PlayOptions options;
        options.threads = threads;
        options.script = "init\nidle 100 every 10\n";
        const Played played = play(patch, std::nullopt, options);
        EXPECT_NE(played.timeline.find("scale pin 3 \"OUTPUT\""), std::string::npos)
            << played.timeline;
    }
}

TEST_F(EngineTest, InPlaceBuffersChangeNothing) {
    struct Case {
        const char* name;
        std::string patch;
    };
    const Case cases[] = {
        {"chain", kChain},
        // Mid feeds both of dec's inputs: dec may not write over the buffer they share.
        {"fan-out", encDec(R"("in.0 -> enc.0", "in.1 -> enc.1", "enc.Mid -> dec.Mid",
                              "enc.Mid -> dec.Side", "dec.2 -> out.0", "dec.3 -> out.1",
                              "enc.Side -> out.2")")},
        // The file's channel feeds two modules.
        {"input to two", module("a", "matrixenc") + module("b", "matrixenc") +
                             R"([wires]
audio = ["in.0 -> a.0", "in.1 -> a.1", "in.0 -> b.1", "in.1 -> b.0",
         "a.2 -> out.0", "b.3 -> out.1", "a.3 -> out.2"]
)"},
    };
    const std::string in = input(2000, 2, [](size_t frame, int32_t channel) {
        return static_cast<float>((frame * 5 + static_cast<size_t>(channel) * 31) % 89) / 44.0f -
               1.0f;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pxcli::Patch patch = this->patch(c.patch);
        PlayOptions options;
        const Played apart = play(patch, in, options);
        options.in_place = true;
        EXPECT_EQ(play(patch, in, options).samples, apart.samples);
    }
}

// out.0 wired to nothing is silence beside the channels that are wired.
TEST_F(EngineTest, UnwiredOutputsAreSilent) {
    const pxcli::Patch patch = this->patch(module("enc", "matrixenc") + R"([wires]
audio = ["in.0 -> enc.0", "in.1 -> enc.1", "enc.Mid -> out.1"]
)");
    const std::string in =
        input(1000, 2, [](size_t, int32_t channel) { return channel == 0 ? 0.5f : 0.25f; });
    const Played played = play(patch, in, {});
    ASSERT_EQ(played.samples.size(), 2000u);
    for (size_t f = 0; f < 1000; ++f) {
        EXPECT_EQ(played.samples[2 * f], 0.0f) << f;
        EXPECT_NE(played.samples[2 * f + 1], 0.0f) << f;
    }
}

TEST_F(EngineTest, ModulesRunInTheFilesOrder) {
    struct Case {
        const char* name;
        const char* patch;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"names against the alphabet",
         R"(
[modules.zspan]
plugin = "utilkit"
module = "zk_DSPFloatScaler"
[modules.tenths]
plugin = "utilkit"
module = "zk_DSPFloatScaler"
[wires]
values = ["zspan.OUTPUT -> tenths.INPUT"]
)",
         {"zspan", "tenths"}},
        {"names against the alphabet on one line",
         R"(
modules = { zspan = { plugin = "utilkit", module = "zk_DSPFloatScaler" }, tenths = { plugin = "utilkit", module = "zk_DSPFloatScaler" } }
)",
         {"zspan", "tenths"}},
        // Audio wires come first: what feeds a module runs before it.
        {"audio wires before the file",
         R"(
[modules.second]
plugin = "matrixdec"
module = 0
[modules.first]
plugin = "matrixenc"
module = 0
[modules.after]
plugin = "utilkit"
module = "zk_DSPFloatScaler"
[wires]
audio = ["in.0 -> first.0", "in.1 -> first.1", "first.2 -> second.0", "first.3 -> second.1"]
)",
         {"first", "second", "after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pxcli::Patch patch = this->patch(c.patch);
        std::vector<std::string> order;
        for (const pxcli::PatchModule& module : patch.modules) {
            order.push_back(module.name);
        }
        EXPECT_EQ(order, c.order);
    }
}

}  // namespace
}  // namespace pxtest
