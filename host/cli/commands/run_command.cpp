#include "commands/run_command.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "arguments.h"
#include "audio_instance.h"
#include "cli_error.h"
#include "commands/panel_option.h"
#include "engine/one_module_patch.h"
#include "engine/patch_player.h"
#include "engine/patch_script.h"
#include "engine/run_script.h"
#include "engine/run_timeline.h"
#include "engine/script_pins.h"
#include "engine/script_stepper.h"
#include "gui_instance.h"
#include "host_clock.h"
#include "plugins/pin_info.h"
#include "plugins/plugin_lookup.h"
#include "px_codes.h"
#include "text/text_format.h"
#ifdef PXHOST_PANEL
#include "panel/panel_run.h"
#endif

namespace pxcli {
namespace {

constexpr double kDefaultRate = 48000.0;
constexpr double kMinRate = 1000.0;
constexpr double kMaxRate = 768000.0;
constexpr int64_t kDefaultBlock = 480;
constexpr int64_t kMaxBlock = 1 << 20;
constexpr double kMillisPerSecond = 1000.0;

class ScriptRunner : public ScriptStepper {
public:
    ScriptRunner(const pxhost::PluginLibrary& plugin, const pxhost::ModuleInfo& module,
                 const std::vector<PinInfo>& pins, const pxhost::AudioConfig& config)
        : ScriptStepper(0),
          m_pins(pins),
          m_rate(config.sample_rate),
          m_audio(plugin, module.index, config),
          m_timeline(std::cout, pins, config.sample_rate) {
        m_audio.open();
        auto gui = std::make_unique<pxhost::GuiInstance>(plugin, module.index);
        if (gui->valid()) {
            m_gui = std::move(gui);
        }
        m_timeline.line(0, "host",
                        "opened " + module.name + " at " + shortNumber(m_rate) + " Hz, blocks of " +
                            std::to_string(config.block_size) +
                            (m_gui ? ", with its GUI side" : ", audio side only"));
        flush();
    }

    void finish() {
        script("end");
        if (m_gui) {
            m_gui->close();
        }
        m_audio.close();
        flush();
    }

private:
    void script(const std::string& text) override {
        m_timeline.line(pxhost::HostClock::now(), ">", text);
    }

    // Prints what the logs hold and empties them, so a long run takes the same memory.
    void flush() override {
        if (m_gui) {
            m_timeline.guiCalls(m_gui->log());
            m_gui->clearLog();
        }
        m_timeline.audioCalls(m_audio.log(), m_audio.sleeping());
        m_audio.clearLog();
    }

    void requireGui(const ScriptStep& step) const {
        if (!m_gui) {
            throw lineError(step, "the module has no GUI side");
        }
    }

    void requireInitialised(const ScriptStep& step, const PinInfo& pin) const {
        requireGui(step);
        if (!m_initialised) {
            throw lineError(step, describePin(pin) +
                                      " is kept by the GUI side, which is not initialised yet; "
                                      "put init first (or preset the pin)");
        }
    }

    void hostState(const ScriptStep& step) override {
        requireGui(step);
        m_gui->setHostState(step.number);
        script("host-state " + std::to_string(step.number));
    }

    void init(const ScriptStep& step) override {
        requireGui(step);
        if (m_initialised) {
            throw lineError(step, "the GUI side is initialised once only");
        }
        m_initialised = true;
        script(step.restore ? "init restore" : "init");
        m_gui->initialise(step.restore);
    }

    void preset(const ScriptStep& step) override {
        const PinInfo& pin = pinOf(step);
        requireGui(step);
        script("preset " + describePin(pin) + " = " + scriptValueText(pin, step.value));
        if (pin.datatype == DT_TEXT) {
            m_gui->presetText(pin.index, step.value);
        } else {
            m_gui->presetInt(pin.index, step.bits);
        }
    }

    void set(const ScriptStep& step) override {
        const PinInfo& pin = pinOf(step);
        const bool audio_side = !pin.guiOnly();
        if (pin.onGuiSide()) {
            requireInitialised(step, pin);
        }
        script("set " + describePin(pin) + " = " + scriptValueText(pin, step.value));
        if (pin.onGuiSide()) {
            if (pin.datatype == DT_TEXT) {
                m_gui->setText(pin.index, step.value);
            } else {
                m_gui->setInt(pin.index, step.bits);
            }
        }
        if (audio_side && pin.datatype != DT_TEXT) {
            if (pin.isAudio()) {
                std::fill_n(m_audio.buffer(pin.audio_pin), m_audio.blockSize(),
                            std::bit_cast<float>(step.bits));
            }
            m_audio.setValueInt(pin.audio_pin, step.bits);
            m_audio.run(0);  // delivers the change now
        }
    }

    // Resolved before the run (resolvePins).
    const PinInfo& pinOf(const ScriptStep& step) const {
        return m_pins.at(static_cast<size_t>(step.pin_position));
    }

    void playTo(int64_t ms) override {
        const auto target = static_cast<int64_t>(static_cast<double>(ms) *
                                                 static_cast<double>(m_rate) / kMillisPerSecond);
        int64_t frames = target - static_cast<int64_t>(m_elapsed_samples);
        while (frames > 0) {
            const auto chunk = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
            m_audio.run(chunk);
            m_elapsed_samples += static_cast<uint64_t>(chunk);
            frames -= chunk;
            flush();
        }
    }

    void idleGuis() override {
        if (m_gui && m_initialised && m_gui->idleOn()) {
            m_gui->idle();
        }
    }

    void show() override {
        script("show");
        for (const PinInfo& pin : m_pins) {
            const std::string value =
                shownPinValue(pin, m_gui.get(), [&] { return m_audio.memberValue(pin.audio_pin); });
            m_timeline.line(pxhost::HostClock::now(), "show", describePin(pin) + " = " + value);
        }
    }

    const std::vector<PinInfo>& m_pins;
    float m_rate;
    pxhost::AudioInstance m_audio;
    std::unique_ptr<pxhost::GuiInstance> m_gui;
    Timeline m_timeline;
    bool m_initialised = false;
    uint64_t m_elapsed_samples = 0;
};

std::vector<ScriptStep> readRunScript(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw CliError("cannot read script " + path + ": " + std::strerror(EISDIR));
    }
    std::ifstream script_file(path);
    if (!script_file) {
        throw CliError("cannot read script " + path + ": " + std::strerror(errno));
    }
    std::vector<ScriptStep> steps = parseScript(script_file);
    if (script_file.bad()) {
        throw CliError("cannot read script " + path + ": " + std::strerror(errno));
    }
    return steps;
}

// Every pin and value the script names, checked and resolved into its step before
// anything runs.
void resolvePins(std::vector<ScriptStep>& steps, const std::vector<PinInfo>& pins) {
    for (ScriptStep& step : steps) {
        if (step.kind != ScriptStep::Kind::kSet && step.kind != ScriptStep::Kind::kPreset) {
            continue;
        }
        const PinInfo* pin = nullptr;
        try {
            pin = &findPin(pins, step.pin);
        } catch (const CliError& error) {
            throw scriptLineError(step, error.what());
        }
        resolveScriptPin(step, 0, *pin, static_cast<int32_t>(pin - pins.data()), describePin(*pin));
    }
}

#ifdef PXHOST_PANEL
constexpr int64_t kMaxPort = 65535;

// --panel: the module played live as a patch of its own, without files (its audio inputs
// hear silence), the script first, for a page in the browser (docs/panel.md).
int runWithPanel(const Arguments& args, const pxhost::PluginLibrary& plugin,
                 const pxhost::ModuleInfo& module, std::vector<PinInfo> pins,
                 std::optional<std::vector<ScriptStep>> steps, const pxhost::AudioConfig& config) {
    Patch patch = oneModulePatch(plugin, module, std::move(pins), {});
    patch.audio.clear();
    patch.input_channels = 0;
    patch.output_channels = 0;
    PatchPlay play;
    play.setup.sample_rate = config.sample_rate;
    play.setup.block_size = config.block_size;
    if (steps) {
        for (ScriptStep& step : *steps) {
            if (step.kind == ScriptStep::Kind::kSet || step.kind == ScriptStep::Kind::kPreset) {
                step.pin = module.name + "." + step.pin;
            }
        }
        resolvePatchScript(*steps, patch);
        play.script = std::move(steps);
    }
    PanelRun panel(patch, static_cast<uint16_t>(args.integer("port", 0, 0, kMaxPort)),
                   args.flag("open"), std::nullopt, std::cout);
    panel.attach(play);
    PatchPlayer player(patch, std::move(play), nullptr, nullptr);
    player.play(std::cout);
    return 0;
}
#endif

}  // namespace

const CommandUsage kRunUsage{
    "run",
    "pxhost run PLUGIN MODULE --script FILE [--rate R] [--block N] [--panel [--port N] [--open]]",
    "drive a module by a timed script, print a timeline",
    {{"script", "FILE", "the timed script to play (required)"},
     {"rate", "R",
      "the sample rate the module is told (default " + shortNumber(kDefaultRate) + ")"},
     {"block", "N", "the host's block size (default " + std::to_string(kDefaultBlock) + ")"},
     {"panel", "",
      "then play live at the wall clock's pace for a page in the browser at the address "
      "printed (docs/panel.md), until Ctrl-C or the page's Stop; --script is optional"},
     {"port", "N", "the panel's port on 127.0.0.1 (default 0: any free port)"},
     {"open", "", "with --panel, show the page in your browser (xdg-open)"}},
    "pxhost run utilkit zk_Tick --script tick.txt"};

int runCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kRunUsage.options);
    args.expectPositional(kRunUsage.synopsis);
    const auto script_path = args.value("script");
    const bool panel = panelRequested(args);
    if (!script_path && !panel) {
        throw UsageError("missing option --script FILE");
    }
    std::vector<ScriptStep> steps;
    if (script_path) {
        steps = readRunScript(*script_path);
    }
    const auto plugin = loadPlugin(args.positional()[0]);
    const pxhost::ModuleInfo module = findModule(*plugin, args.positional()[1]);
    const std::vector<PinInfo> pins = describePins(*plugin, module.index);
    resolvePins(steps, pins);
    pxhost::AudioConfig config;
    config.sample_rate = static_cast<float>(args.real("rate", kDefaultRate, kMinRate, kMaxRate));
    config.block_size = static_cast<int32_t>(args.integer("block", kDefaultBlock, 1, kMaxBlock));
#ifdef PXHOST_PANEL
    if (panel) {
        return runWithPanel(args, *plugin, module, pins,
                            script_path ? std::optional(std::move(steps)) : std::nullopt, config);
    }
#endif

    ScriptRunner runner(*plugin, module, pins, config);
    for (const ScriptStep& step : steps) {
        runner.execute(step);
    }
    runner.finish();
    return 0;
}

}  // namespace pxcli
