// Which pin may be set from outside: one rule for every setter (render's and plot's --set and
// a patch file's set; a script's set; a live run; the panel), over every kind of pin, and
// each caller giving the rule's answer for the pins of a real patch.
#include "plugins/pin_rule.h"

#include "engine_fixture.h"
#include "pin_rule_patch.h"
#include "plugins/pin_settings.h"
#include "px_codes.h"

namespace pxtest {
namespace {

using pxcli::PinFeed;
using pxcli::PinSetter;

enum class Side { kAudio, kGui, kBoth };

pxcli::PinInfo pinOf(Side side, int32_t direction, int32_t datatype) {
    pxcli::PinInfo pin;
    pin.direction = direction;
    pin.datatype = datatype;
    pin.audio_pin = side == Side::kGui ? pxcli::kGuiOnly : 0;
    pin.flags = side == Side::kAudio ? 0
                : side == Side::kGui ? IO_UI_COMMUNICATION
                                     : IO_UI_COMMUNICATION | IO_UI_AND_DSP;
    return pin;
}

constexpr const char* kAllowed = "";
constexpr const char* kStream = "is an audio stream, not a value to set";
constexpr const char* kWired = "is fed by a wire; set it or wire it";
constexpr const char* kWritten = "is written by the module itself, not set from outside";
constexpr const char* kOutput = "is an audio-side output; the module sets it";
constexpr const char* kGuiOnly = "belongs to the GUI side only; set it in a pxhost run script";
constexpr const char* kNotLive = "is kept by the GUI side, which a live run does not play";
constexpr const char* kText = "is a text pin; a live run sets numbers only";

TEST(PinRule, EverySetterOverEveryKindOfPin) {
    const struct {
        const char* pin;
        Side side;
        int32_t direction;
        int32_t datatype;
        PinFeed feed;
        bool module_writes;
        // The answer for each setter: --set and a patch file's set, a script, a live run,
        // the panel.
        const char* audio_side;
        const char* script;
        const char* live;
        const char* panel;
    } cases[] = {
        {"audio-side value input", Side::kAudio, DR_IN, DT_FLOAT, PinFeed::kNone, false, kAllowed,
         kAllowed, kAllowed, kAllowed},
        {"audio-side value output", Side::kAudio, DR_OUT, DT_FLOAT, PinFeed::kNone, false, kOutput,
         kOutput, kOutput, kOutput},
        // A script or a live run holds an unwired audio input at a constant.
        {"audio stream input", Side::kAudio, DR_IN, DT_FSAMPLE, PinFeed::kNone, false, kStream,
         kAllowed, kAllowed, kStream},
        {"audio stream output", Side::kAudio, DR_OUT, DT_FSAMPLE, PinFeed::kNone, false, kStream,
         kOutput, kOutput, kStream},
        {"audio stream input, audio wire", Side::kAudio, DR_IN, DT_FSAMPLE, PinFeed::kAudioWire,
         false, kWired, kWired, kWired, kWired},
        {"audio-side value input, value wire", Side::kAudio, DR_IN, DT_INT, PinFeed::kValueWire,
         false, kWired, kWired, kWired, kWired},
        {"audio-side text input", Side::kAudio, DR_IN, DT_TEXT, PinFeed::kNone, false, kAllowed,
         kAllowed, kText, kAllowed},
        {"GUI-only input", Side::kGui, DR_IN, DT_BOOL, PinFeed::kNone, false, kGuiOnly, kAllowed,
         kNotLive, kAllowed},
        // The GUI side writes its pins of either direction.
        {"GUI-only output", Side::kGui, DR_OUT, DT_BOOL, PinFeed::kNone, false, kGuiOnly, kAllowed,
         kNotLive, kAllowed},
        // Any wire, into either side: the script once took this one.
        {"GUI-only input, value wire", Side::kGui, DR_IN, DT_BOOL, PinFeed::kValueWire, false,
         kWired, kWired, kWired, kWired},
        {"GUI-only pin the module writes", Side::kGui, DR_OUT, DT_INT, PinFeed::kNone, true,
         kWritten, kWritten, kWritten, kWritten},
        {"pin on both sides, input", Side::kBoth, DR_IN, DT_FLOAT, PinFeed::kNone, false, kAllowed,
         kAllowed, kNotLive, kAllowed},
        {"pin on both sides, output", Side::kBoth, DR_OUT, DT_FLOAT, PinFeed::kNone, false, kOutput,
         kAllowed, kNotLive, kAllowed},
    };
    for (const auto& c : cases) {
        const pxcli::PinInfo pin = pinOf(c.side, c.direction, c.datatype);
        const std::pair<PinSetter, const char*> answers[] = {
            {PinSetter::kAudioSide, c.audio_side},
            {PinSetter::kScript, c.script},
            {PinSetter::kLive, c.live},
            {PinSetter::kPanel, c.panel},
        };
        for (const auto& [setter, expected] : answers) {
            SCOPED_TRACE(std::string(c.pin) + ", setter " +
                         std::to_string(static_cast<int>(setter)));
            EXPECT_EQ(pxcli::settingRefusal(pin, c.feed, c.module_writes, setter).value_or(""),
                      expected);
        }
    }
}

// The message a caller gave, or "" when it took the setting.
template <typename Call>
std::string refusalOf(Call call) {
    try {
        call();
        return "";
    } catch (const pxcli::CliError& error) {
        return error.what();
    }
}

TEST_F(EngineTest, EveryCallerFollowsTheRuleForAPatchsPins) {
    const pxcli::Patch patch = this->patch(kWiredPatch);
    const auto end = [&](const std::string& module, const std::string& pin) {
        for (size_t m = 0; m < patch.modules.size(); ++m) {
            if (patch.modules[m].name == module) {
                const auto& pins = patch.modules[m].pins;
                return pxcli::PatchEnd{
                    static_cast<int32_t>(m),
                    static_cast<int32_t>(&pxcli::findPin(pins, pin) - pins.data())};
            }
        }
        ADD_FAILURE() << "no module " << module;
        return pxcli::PatchEnd{};
    };
    const struct {
        const char* module;
        const char* pin;
        PinFeed feed;
        const char* script;  // as a script's set (run and patch) answers
        const char* live;    // as a live run's set answers
    } cases[] = {
        {"shape", "INPUT", PinFeed::kAudioWire, kWired, kWired},
        {"free", "INPUT", PinFeed::kNone, kAllowed, kAllowed},
        {"shape", "X1", PinFeed::kNone, kAllowed, kAllowed},
        {"fed", "INPUT", PinFeed::kValueWire, kWired, kWired},
        {"scale", "INPUT", PinFeed::kNone, kAllowed, kAllowed},
        {"scale", "OUTPUT", PinFeed::kNone, kOutput, kOutput},
        {"label", "20", PinFeed::kValueWire, kWired, kWired},
        {"tick", "MS", PinFeed::kNone, kAllowed, kNotLive},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.module) + "." + c.pin;
        SCOPED_TRACE(name);
        EXPECT_EQ(patch.feed(end(c.module, c.pin)), c.feed);
        const std::string script = refusalOf([&] {
            std::istringstream text("set " + name + " 1\n");
            std::vector<pxcli::ScriptStep> steps = pxcli::parseScript(text);
            pxcli::resolvePatchScript(steps, patch, true);
        });
        EXPECT_EQ(script.empty(), *c.script == '\0') << script;
        EXPECT_NE(script.find(c.script), std::string::npos) << script;
        const std::string live = refusalOf([&] { pxcli::resolveLiveSetting(patch, name, "1"); });
        EXPECT_EQ(live.empty(), *c.live == '\0') << live;
        EXPECT_NE(live.find(c.live), std::string::npos) << live;
    }
    // render's and plot's --set, and a patch file's set, on a module alone.
    const auto& shape = patch.modules[static_cast<size_t>(end("shape", "X1").module)].pins;
    EXPECT_EQ(refusalOf([&] { pxcli::parseAudioValueSettings(shape, {"X1=-9"}); }), "");
    EXPECT_EQ(refusalOf([&] { pxcli::parseAudioValueSettings(shape, {"INPUT=1"}); }),
              std::string("pin 0 \"INPUT\" ") + kStream);
}

}  // namespace
}  // namespace pxtest
