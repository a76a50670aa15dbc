/*
 * Carries a script out over a patch. Before the run, pin texts are resolved into module and pin
 * positions and typed bits. During it, steps act on the panel graph, send values to the audio side
 * through the exchange, or let the driver play on. What happened comes back by two ways, audio
 * notes from the exchange and the call logs of the GUI sides, and flush prints it on one timeline
 * per module.
 */
#include "player/patch_script.h"

#include "host_clock.h"
#include "player/script_pins.h"
#include "px_codes.h"
#include "text/cli_error.h"
#include "text/suggestion.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

// MODULE.PIN as module and pin position; throws CliError.
PatchEnd scriptPin(const Patch& patch, const std::string& text) {
    // The first dot splits the text: "osc.Pitch.Fine" is pin "Pitch.Fine" of module "osc". Pin
    // names may therefore hold dots, module names may not.
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        throw CliError("\"" + text + "\" is not MODULE.PIN");
    }
    const std::string name = text.substr(0, dot);
    std::vector<std::string> names;
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        if (module.name == name) {
            const PinInfo& pin = findPin(module.pins, text.substr(dot + 1));
            // The subtraction needs findPin to return a reference into module.pins itself, not to
            // a copy. The result is the position in that vector, which need not equal pin.index.
            return {static_cast<int32_t>(m), static_cast<int32_t>(&pin - module.pins.data())};
        }
        names.push_back(module.name);
    }
    throw CliError("no module \"" + name + "\" in the patch" + didYouMean(name, names));
}

// PIN of the patch's one module; throws CliError.
PatchEnd onlyModulePin(const Patch& patch, const std::string& text) {
    const std::vector<PinInfo>& pins = patch.modules.front().pins;
    return {0, static_cast<int32_t>(&findPin(pins, text) - pins.data())};
}

std::string pinName(const Patch& patch, const PatchEnd& end, bool name_modules = true) {
    const PatchModule& module = patch.modules[static_cast<size_t>(end.module)];
    return (name_modules ? module.name + " " : std::string()) + describePin(module.pinAt(end.pin));
}

}  // namespace

void resolvePatchScript(std::vector<ScriptStep>& steps, const Patch& patch, bool name_modules) {
    for (ScriptStep& step : steps) {
        if (step.kind != ScriptStep::Kind::kSet && step.kind != ScriptStep::Kind::kPreset) {
            continue;
        }
        PatchEnd end;
        // An error from the pin lookup does not know the script line, so it is thrown again with
        // it. resolveScriptPin stays outside the try because it names the line itself.
        try {
            end = name_modules ? scriptPin(patch, step.pin) : onlyModulePin(patch, step.pin);
        } catch (const CliError& error) {
            throw scriptLineError(step, error.what());
        }
        const PinInfo& pin = patch.modules[static_cast<size_t>(end.module)].pinAt(end.pin);
        const std::string name = pinName(patch, end, name_modules);
        resolveScriptPin(step, end.module, pin, end.pin, patch.feed(end), name);
    }
}

PinValue resolveLiveSetting(const Patch& patch, int32_t module, const std::string& pin_text,
                            const std::string& value) {
    // A module index outside the patch, negative ones included, ends in std::out_of_range from at,
    // not in a CliError.
    const std::vector<PinInfo>& pins = patch.modules.at(static_cast<size_t>(module)).pins;
    const PatchEnd end{module, static_cast<int32_t>(&findPin(pins, pin_text) - pins.data())};
    const PinInfo& pin = pins[static_cast<size_t>(end.pin)];
    // A refusal is the rest of a sentence that begins with the pin's name, hence the joining
    // below.
    if (const auto refusal = settingRefusal(pin, patch.feed(end), false, PinSetter::kLive)) {
        throw CliError(pinName(patch, end) + " " + *refusal);
    }
    return {end.module, end.pin, parsePinValue(pin, value)};
}

PinValue resolveLiveSetting(const Patch& patch, const std::string& pin_text,
                            const std::string& value) {
    const PatchEnd end = scriptPin(patch, pin_text);
    // Only the module is kept from the first lookup; the pin is looked up again by the other
    // overload, so both forms pass the same refusal check. The dot is sure to be found, as
    // scriptPin throws without one.
    return resolveLiveSetting(patch, end.module, pin_text.substr(pin_text.find('.') + 1), value);
}

PatchScript::PatchScript(std::ostream& out, const Patch& patch, const PatchPlay& play,
                         PanelGraph& panel, AudioValue audio_value, AudioDriver& driver,
                         HostExchange& exchange)
    : ScriptStepper(play.clock_start),
      m_patch(patch),
      m_rate(play.setup.sample_rate),
      m_name_modules(play.name_modules),
      m_panel(panel),
      m_audio_value(std::move(audio_value)),
      m_driver(driver),
      m_exchange(exchange) {
    m_timelines.reserve(patch.modules.size());
    for (size_t m = 0; m < patch.modules.size(); ++m) {
        const PatchModule& module = patch.modules[m];
        // A Timeline keeps a reference to module.pins, so the patch must outlive this object. All
        // timelines share the one list in play.timeline_kept, which keeps the lines of different
        // modules in the order they were made.
        m_timelines.emplace_back(out, module.pins, m_rate,
                                 m_name_modules ? module.name : std::string(), play.timeline_kept);
        m_timelines.back().line(
            0, "host",
            "opened " + (m_name_modules ? module.name + ": " : std::string()) + module.info.name +
                " at " + shortNumber(m_rate) + " Hz, blocks of " +
                std::to_string(play.setup.block_size) +
                (panel.gui(static_cast<int32_t>(m)) != nullptr ? ", with its GUI side"
                                                               : ", audio side only"));
    }
}

std::string PatchScript::pinName(const PatchEnd& end) const {
    return pxcli::pinName(m_patch, end, m_name_modules);
}

std::string PatchScript::noGuiSide(int32_t module) const {
    return (m_name_modules ? m_patch.modules[static_cast<size_t>(module)].name : "the module") +
           " has no GUI side";
}

void PatchScript::script(const std::string& text) {
    // Lines that belong to no module go through the first module's timeline, so the patch needs at
    // least one module.
    m_timelines.front().line(pxhost::HostClock::now(), ">", text);
}

// What the audio side did comes first: the GUI sides' answers to it follow.
void PatchScript::flush() {
    m_exchange.roles().check(pxhost::ThreadRole::kUi, "PatchScript::flush");
    // Values from the audio side are handed to the panel first, so that the calls GUI sides make
    // in answer are already logged when printGuiCalls runs in this same flush.
    m_panel.takeFromAudio();
    printAudioNotes();
    printGuiCalls();
}

void PatchScript::printAudioNotes() {
    for (AudioNote note; m_exchange.takeNote(note);) {
        m_timelines[static_cast<size_t>(note.module)].audioCall(note.call);
    }
    const HostExchange::Overflows lost = m_exchange.overflows();
    // The overflow counts run over the whole play, so a line is due only when the total has grown.
    // With 3 lost at one flush a line is printed, with still 3 at the next nothing, and with 5
    // later a new line giving the counts so far.
    if (lost.total() > m_lost_told) {
        m_lost_told = lost.total();
        m_timelines.front().line(
            pxhost::HostClock::now(), "host",
            "the exchange between the threads was full: " + std::to_string(lost.notes) +
                " notes, " + std::to_string(lost.to_audio + lost.to_panel) +
                " values dropped so far");
    }
}

// The logs are emptied once carried along the panel wires and printed, so a long run
// takes the same memory.
void PatchScript::printGuiCalls() {
    m_panel.forward();
    // Within one flush the lines are grouped by module in patch order, not merged by time across
    // modules.
    for (size_t m = 0; m < m_timelines.size(); ++m) {
        if (const pxhost::GuiInstance* gui = m_panel.gui(static_cast<int32_t>(m))) {
            m_timelines[m].guiCalls(gui->log());
        }
    }
    m_panel.clearLogs();
}

// One GUI side anywhere in the patch is enough here, as init and host-state address them all.
// preset and set check the module they name instead.
void PatchScript::requireGui(const ScriptStep& step) const {
    if (!m_panel.any()) {
        throw lineError(step,
                        m_name_modules ? "no module of the patch has a GUI side" : noGuiSide(0));
    }
}

void PatchScript::init(const ScriptStep& step) {
    requireGui(step);
    if (m_panel.initialised()) {
        throw lineError(step, m_name_modules ? "the GUI sides are initialised once only"
                                             : "the GUI side is initialised once only");
    }
    // The step is written to the timeline only after its checks, so a refused step leaves no line
    // there. The other steps that can be refused keep the same order.
    script(step.restore ? "init restore" : "init");
    m_panel.initialise(step.restore);
}

void PatchScript::hostState(const ScriptStep& step) {
    requireGui(step);
    script("host-state " + std::to_string(step.number));
    m_panel.setHostState(step.number);
}

// Unlike set, a preset is allowed before init, and it leaves the audio side alone.
void PatchScript::preset(const ScriptStep& step) {
    const PatchEnd end{step.module, step.pin_position};
    const PinInfo& pin = m_patch.modules[static_cast<size_t>(end.module)].pinAt(end.pin);
    pxhost::GuiInstance* gui = m_panel.gui(end.module);
    if (gui == nullptr) {
        throw lineError(step, noGuiSide(end.module));
    }
    script("preset " + pinName(end) + " = " + scriptValueText(pin, step.value));
    if (pin.datatype == DT_TEXT) {
        // The GUI instance is addressed by pin.index, whereas the panel graph and the exchange
        // take the pin's position.
        gui->presetText(pin.index, step.value);
    } else {
        gui->presetInt(pin.index, step.bits);
    }
}

// A pin kept on both sides gets the value twice, first through the panel graph and then through
// the exchange. A pin on one side only takes just one of the two branches.
void PatchScript::set(const ScriptStep& step) {
    m_exchange.roles().check(pxhost::ThreadRole::kUi, "PatchScript::set");
    const PatchEnd end{step.module, step.pin_position};
    const PinInfo& pin = m_patch.modules[static_cast<size_t>(end.module)].pinAt(end.pin);
    const bool text = pin.datatype == DT_TEXT;
    if (pin.onGuiSide() && m_panel.gui(end.module) == nullptr) {
        throw lineError(step, noGuiSide(end.module));
    }
    if (pin.onGuiSide() && !m_panel.initialised()) {
        throw lineError(step, pinName(end) +
                                  " is kept by the GUI side, which is not initialised yet; put "
                                  "init first (or preset the pin)");
    }
    script("set " + pinName(end) + " = " + scriptValueText(pin, step.value));
    if (pin.onGuiSide()) {
        // The GUI side acts first: what it writes is printed before what the audio side
        // then does with the value.
        m_panel.set(end.module, end.pin, step.value, step.bits);
        printGuiCalls();
    }
    // The exchange carries a value as 32 bits, which a text does not fit into, so texts stay with
    // the GUI side.
    if (!pin.guiOnly() && !text) {
        m_exchange.toAudio({end.module, end.pin, step.bits});
        m_driver.deliverNow();
    }
}

void PatchScript::playTo(int64_t ms) {
    m_exchange.roles().check(pxhost::ThreadRole::kUi, "PatchScript::playTo");
    // The frame is worked out from the start of the script, not from the last step, so rounding
    // down does not add up. At 44100 Hz, 1 ms gives frame 44 and 10 ms gives 441, where ten
    // separate steps of 44 would end at 440. The product is taken in double because a float cannot
    // hold every whole number above 16777216.
    m_driver.advanceTo(static_cast<uint64_t>(static_cast<double>(ms) * static_cast<double>(m_rate) /
                                             kMillisPerSecond));
    m_panel.takeFromAudio();
}

void PatchScript::idleGuis() {
    // Before init an idle request is dropped silently rather than refused.
    if (m_panel.initialised()) {
        m_panel.idle();
    }
}

// Audio-side values are read where the engine waits, caught up with the clock.
void PatchScript::show() {
    m_exchange.roles().check(pxhost::ThreadRole::kUi, "PatchScript::show");
    script("show");
    for (size_t m = 0; m < m_patch.modules.size(); ++m) {
        const PatchModule& module = m_patch.modules[m];
        const pxhost::GuiInstance* gui = m_panel.gui(static_cast<int32_t>(m));
        for (size_t p = 0; p < module.pins.size(); ++p) {
            const PinInfo& pin = module.pins[p];
            // The audio value is fetched through a callback, so it is read only for pins whose
            // value the GUI side does not keep. It is addressed by position p, not by pin.index.
            const std::string value = shownPinValue(pin, gui, [&] {
                return m_audio_value(static_cast<int32_t>(m), static_cast<int32_t>(p));
            });
            m_timelines[m].line(
                pxhost::HostClock::now(), "show",
                pinName({static_cast<int32_t>(m), static_cast<int32_t>(p)}) + " = " + value);
        }
    }
}

void PatchScript::end() {
    m_exchange.roles().check(pxhost::ThreadRole::kUi, "PatchScript::end");
    // The "end" line comes before the last flush, so events still waiting are printed below it.
    script("end");
    flush();
}

}  // namespace pxcli
