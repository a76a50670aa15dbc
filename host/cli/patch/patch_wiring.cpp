/*
 * Resolves a parsed patch against its plug-ins and puts the modules in the order their audio must
 * run. Resolver::resolve first loads the modules in the file's order, then checks the audio wires,
 * then the value wires, then that no wired input is also set, and sorts last. Until that sort, a
 * module's index is the same in the file's entries, the patch and m_inputs; the sort renumbers the
 * wires' ends and leaves the other two behind. Patch::feed, Patch::endName and checkInputChannels
 * work on the finished patch.
 */
#include "patch/patch_wiring.h"

#include <algorithm>
#include <map>
#include <set>

#include "plugins/plugin_lookup.h"
#include "px_codes.h"
#include "text/cli_error.h"
#include "text/suggestion.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

// Exclusive: the highest channel a wire can name is 1023.
constexpr int32_t kMaxChannel = 1024;

// Serves a single resolve call: m_inputs fills up as wires are read, and m_patch points at that
// call's local Patch. The PatchFile is held by reference and must outlive the call.
class Resolver {
public:
    explicit Resolver(const PatchFile& file) : m_file(file) {}

    CliError lineError(int line, const std::string& message) const {
        return CliError(m_file.path + ":" + std::to_string(line) + ": " + message);
    }

    // Runs body and puts the file and line in front of any CliError it throws; other exceptions
    // pass unchanged. decltype(auto) keeps a reference returned by body as a reference, which end
    // needs to work out a pin's position.
    template <typename Body>
    decltype(auto) wrap(int line, Body body) const {
        try {
            return body();
        } catch (const CliError& error) {
            throw lineError(line, error.what());
        }
    }

    Patch resolve() {
        Patch patch;
        patch.path = m_file.path;
        std::map<std::string, const pxhost::PluginLibrary*> loaded;
        for (const PatchModuleEntry& entry : m_file.modules) {
            PatchModule module;
            module.name = entry.name;
            // Keyed by the plug-in text as written, so modules that give the same text share one
            // library. The raw pointers stay good as patch.libraries grows, because each library
            // sits behind its own unique_ptr.
            if (!loaded.count(entry.plugin)) {
                patch.libraries.push_back(
                    wrap(entry.plugin_line, [&] { return loadPlugin(entry.plugin); }));
                loaded[entry.plugin] = patch.libraries.back().get();
            }
            module.plugin = loaded[entry.plugin];
            module.info =
                wrap(entry.module_line, [&] { return findModule(*module.plugin, entry.module); });
            module.pins =
                wrap(entry.line, [&] { return describePins(*module.plugin, module.info.index); });
            for (const PatchSetEntry& setting : entry.set) {
                // Settings are parsed one at a time, so a fault is cited on the line of the value
                // that caused it; front() takes the result for that one option.
                module.settings.push_back(wrap(setting.line, [&] {
                    const std::string option = setting.pin + "=" + setting.value;
                    return parseAudioValueSettings(module.pins, {option}).front();
                }));
            }
            patch.modules.push_back(std::move(module));
        }
        // Set once all modules are in place. The wire checks use references into patch.modules,
        // which does not grow from here on.
        m_patch = &patch;
        // Both lists share m_inputs, so an input fed by an audio wire and a value wire is refused
        // when the value wire is read, citing the audio wire's line.
        for (const PatchWireEntry& entry : m_file.audio) {
            patch.audio.push_back(wire(entry, true));
        }
        for (const PatchWireEntry& entry : m_file.values) {
            patch.values.push_back(wire(entry, false));
        }
        // Needs every wire recorded and the modules still in the file's order, so it stands
        // between the wire loops and order.
        checkSetsUnwired();
        order(patch);
        return patch;
    }

private:
    // The names passed on the way are gathered for the suggestion, which is used only when the
    // whole list has been searched without a match. It can also suggest in and out.
    int32_t moduleIndex(const std::string& name, const PatchWireEntry& entry) const {
        std::vector<std::string> names{kInputChannels, kOutputChannels};
        for (size_t i = 0; i < m_patch->modules.size(); ++i) {
            if (m_patch->modules[i].name == name) {
                return static_cast<int32_t>(i);
            }
            names.push_back(m_patch->modules[i].name);
        }
        throw lineError(entry.line, "wire \"" + entry.text + "\": no module \"" + name +
                                        "\" in the patch" + didYouMean(name, names));
    }

    int32_t channel(const PatchPinName& end, const PatchWireEntry& entry) const {
        const std::string& text = end.pin;
        // Four digits at most keeps std::stoi within range before the limit is tested. Leading
        // zeros are accepted, so in.007 is channel 7, while in.1024 and in.00001 are refused.
        const bool digits =
            !text.empty() && text.size() <= 4 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoi(text) >= kMaxChannel) {
            throw lineError(entry.line, "wire \"" + entry.text + "\": \"" + end.text() +
                                            "\" is not a channel; write " + end.module +
                                            ".N, N from 0");
        }
        return std::stoi(text);
    }

    // Finds one end of a wire and checks that it may stand there. `audio` tells which list the
    // wire is in, and `start` whether this is the end it runs from. File channels return early,
    // since they have no PinInfo: in.N can only start an audio wire and out.N can only end one.
    PatchEnd end(const PatchPinName& name, const PatchWireEntry& entry, bool audio, bool start) {
        const std::string where = "wire \"" + entry.text + "\": ";
        const bool is_in = name.module == kInputChannels;
        if (is_in || name.module == kOutputChannels) {
            if (!audio) {
                throw lineError(entry.line, where + "the files' channels are audio; wire " +
                                                name.text() + " in wires.audio");
            }
            if (is_in != start) {
                throw lineError(entry.line,
                                where + (start ? "starts at " + name.text() +
                                                     ", an output file channel; wires start at "
                                                     "outputs and in.N"
                                               : "ends at " + name.text() +
                                                     ", an input file channel; wires end at "
                                                     "inputs and out.N"));
            }
            return {kFileChannel, channel(name, entry)};
        }
        PatchEnd end;
        end.module = moduleIndex(name.module, entry);
        const PatchModule& module = m_patch->modules[static_cast<size_t>(end.module)];
        // The explicit reference return type matters: a copy of the pin would make the pointer
        // subtraction below meaningless. The inner catch adds the wire and module to the message,
        // and wrap adds the file and line.
        const PinInfo& pin = wrap(entry.line, [&]() -> const PinInfo& {
            try {
                return findPin(module.pins, name.pin);
            } catch (const CliError& error) {
                throw CliError(where + "module " + module.name + " (" + module.info.name +
                               "): " + error.what());
            }
        });
        // A position in module.pins, not PinInfo::index; the third pin gives 2.
        end.pin = static_cast<int32_t>(&pin - module.pins.data());
        const std::string described = name.text() + " (" + describePin(pin) + ")";
        const bool audio_pin = pin.isAudio() && !pin.guiOnly();
        if (audio && !audio_pin) {
            throw lineError(entry.line, where + described +
                                            " is not an audio pin; value and panel pins are "
                                            "wired in wires.values");
        }
        if (!audio && pin.isAudio()) {
            throw lineError(entry.line, where + described +
                                            " is an audio pin; audio pins are wired in "
                                            "wires.audio");
        }
        // Panel pins are the GUI side's: it writes pins of either direction, and the host
        // keeps them in step, so a wire between them may run either way.
        const int32_t wanted = start ? DR_OUT : DR_IN;
        if (!pin.guiOnly() && pin.direction != wanted) {
            throw lineError(
                entry.line,
                where + (start ? "starts at " + described + ", an input; wires run from an output"
                               : "ends at " + described + ", an output; wires run to an input"));
        }
        return end;
    }

    PatchWire wire(const PatchWireEntry& entry, bool audio) {
        PatchWire wire;
        wire.text = entry.text;
        wire.line = entry.line;
        wire.from = end(entry.from, entry, audio, true);
        wire.to = end(entry.to, entry, audio, false);
        checkTypes(wire, entry);
        // The key is module and pin position, or kFileChannel and the channel, so out.N takes one
        // wire too. Only the receiving end is recorded: one output may feed many inputs. If the
        // key exists, emplace leaves it alone and `at` gives the earlier wire's line.
        const auto [at, fresh] =
            m_inputs.emplace(std::make_pair(wire.to.module, wire.to.pin), entry.line);
        if (!fresh) {
            throw lineError(entry.line,
                            "wire \"" + entry.text + "\": " + m_patch->endName(wire.to, true) +
                                " already has a wire in, on line " + std::to_string(at->second) +
                                "; an input takes one wire");
        }
        // Channels count from 0, so wires from in.0 and in.3 make 4 input channels, even though
        // in.1 and in.2 are unused.
        if (wire.from.module == kFileChannel) {
            m_patch->input_channels = std::max(m_patch->input_channels, wire.from.pin + 1);
        }
        if (wire.to.module == kFileChannel) {
            m_patch->output_channels = std::max(m_patch->output_channels, wire.to.pin + 1);
        }
        return wire;
    }

    // Texts go to texts only; numbers of any type convert into each other.
    void checkTypes(const PatchWire& wire, const PatchWireEntry& entry) const {
        // A file channel has no pin to compare, and end has already made sure that the other end
        // is an audio pin.
        if (wire.from.module == kFileChannel || wire.to.module == kFileChannel) {
            return;
        }
        const PinInfo& from =
            m_patch->modules[static_cast<size_t>(wire.from.module)].pinAt(wire.from.pin);
        const PinInfo& to =
            m_patch->modules[static_cast<size_t>(wire.to.module)].pinAt(wire.to.pin);
        if ((from.datatype == DT_TEXT) != (to.datatype == DT_TEXT)) {
            throw lineError(entry.line, "wire \"" + entry.text + "\": " + describePin(from) +
                                            " is " + dataTypeName(from.datatype) + " but " +
                                            describePin(to) + " is " + dataTypeName(to.datatype) +
                                            "; a text pin is wired to text pins only");
        }
    }

    void checkSetsUnwired() const {
        for (size_t m = 0; m < m_patch->modules.size(); ++m) {
            const PatchModule& module = m_patch->modules[m];
            for (const PinSetting& setting : module.settings) {
                // A setting knows its pin by PinInfo::index, while m_inputs is keyed by position,
                // so the position is looked up first.
                const auto position = static_cast<int32_t>(
                    std::find_if(module.pins.begin(), module.pins.end(),
                                 [&](const PinInfo& p) { return p.index == setting.pin.index; }) -
                    module.pins.begin());
                const auto wired = m_inputs.find({static_cast<int32_t>(m), position});
                if (wired != m_inputs.end()) {
                    // m_file.modules[m] is the same module as m_patch->modules[m] only because
                    // order has not run yet.
                    throw lineError(m_file.modules[m].line,
                                    "modules." + module.name + ".set gives " + module.name + "." +
                                        setting.pin.name + " a value, but the wire on line " +
                                        std::to_string(wired->second) +
                                        " feeds it; set it or wire it");
                }
            }
        }
    }

    // Modules in wire order: each after the modules its audio inputs come from, otherwise
    // in the file's order. A cycle has no such order; the message names one.
    void order(Patch& patch) const {
        const size_t count = patch.modules.size();
        std::vector<std::set<size_t>> feeds(count);
        std::vector<size_t> waiting(count, 0);
        for (const PatchWire& w : patch.audio) {
            // Counts feeding modules, not wires. With two wires from a to b, the set accepts b
            // once and waiting[b] is 1; counting both would leave it at 1 after a is placed, and b
            // would look stuck in a cycle. Value wires are left out, so they may form loops.
            if (w.from.module != kFileChannel && w.to.module != kFileChannel &&
                feeds[static_cast<size_t>(w.from.module)]
                    .insert(static_cast<size_t>(w.to.module))
                    .second) {
                ++waiting[static_cast<size_t>(w.to.module)];
            }
        }
        std::vector<size_t> sequence;
        std::vector<bool> placed(count, false);
        while (sequence.size() < count) {
            size_t next = count;
            // Starts again from the first module each time, so the earliest one ready wins. With
            // c, a, b, d in the file and a wire from b to c, the order becomes a, b, c, d: c moves
            // back only as far as it must.
            for (size_t m = 0; m < count && next == count; ++m) {
                if (!placed[m] && waiting[m] == 0) {
                    next = m;
                }
            }
            // Modules remain but each still waits for another, or for itself if its output is
            // wired to its own input.
            if (next == count) {
                throw CliError(m_file.path + ": the audio wires make a cycle: " +
                               cycleText(patch, feeds, placed) +
                               "; a module's audio cannot depend on its own output");
            }
            placed[next] = true;
            sequence.push_back(next);
            for (size_t to : feeds[next]) {
                --waiting[to];
            }
        }
        // The inverse of sequence: old index to new. A sequence of 1, 2, 0 gives positions 2, 0,
        // 1.
        std::vector<int32_t> position(count);
        std::vector<PatchModule> ordered;
        for (size_t i = 0; i < count; ++i) {
            position[sequence[i]] = static_cast<int32_t>(i);
            ordered.push_back(std::move(patch.modules[sequence[i]]));
        }
        patch.modules = std::move(ordered);
        // Value wires took no part in the sorting but hold module indices too, so both lists are
        // renumbered. Pin positions stay as they are, since each module moves together with its
        // pins.
        for (auto* wires : {&patch.audio, &patch.values}) {
            for (PatchWire& w : *wires) {
                for (PatchEnd* e : {&w.from, &w.to}) {
                    if (e->module != kFileChannel) {
                        e->module = position[static_cast<size_t>(e->module)];
                    }
                }
            }
        }
    }

    // Follows wires among the modules left unplaced until one repeats: every module left
    // is on a cycle or fed by one, so the walk always closes a cycle.
    static std::string cycleText(const Patch& patch, const std::vector<std::set<size_t>>& feeds,
                                 const std::vector<bool>& placed) {
        size_t at =
            static_cast<size_t>(std::find(placed.begin(), placed.end(), false) - placed.begin());
        std::vector<size_t> walk;
        std::vector<bool> seen(placed.size(), false);
        // Walk backwards along inputs: every unplaced module has an unplaced feeder.
        std::vector<std::vector<size_t>> fed_by(placed.size());
        for (size_t from = 0; from < feeds.size(); ++from) {
            for (size_t to : feeds[from]) {
                fed_by[to].push_back(from);
            }
        }
        while (!seen[at]) {
            seen[at] = true;
            walk.push_back(at);
            // The search cannot come up empty: an unplaced module has a waiting count above zero,
            // and placing a feeder would have lowered it.
            at = *std::find_if(fed_by[at].begin(), fed_by[at].end(),
                               [&](size_t m) { return !placed[m]; });
        }
        // Drops the steps that led into the cycle. Take c, a, b as 0, 1, 2 with wires a to b, b to
        // a and b to c: the walk is 0, 2, 1 and comes back to 2, leaving 2, 1. Reversed into the
        // direction of the wires, that reads "a -> b -> a".
        std::vector<size_t> cycle(std::find(walk.begin(), walk.end(), at), walk.end());
        std::reverse(cycle.begin(), cycle.end());
        // Told from the module written first, whichever the walk began with.
        std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
        std::vector<std::string> names;
        for (size_t m : cycle) {
            names.push_back(patch.modules[m].name);
        }
        names.push_back(names.front());
        return joined(names, " -> ");
    }

    const PatchFile& m_file;
    Patch* m_patch = nullptr;
    std::map<std::pair<int32_t, int32_t>, int> m_inputs;  // wired inputs: line of the wire
};

}  // namespace

// Looks only at the ends wires run to. An input takes one wire at most, so no more than one of the
// lists can match.
PinFeed Patch::feed(const PatchEnd& end) const {
    const auto into = [&](const PatchWire& wire) {
        return wire.to.module == end.module && wire.to.pin == end.pin;
    };
    if (std::any_of(audio.begin(), audio.end(), into)) {
        return PinFeed::kAudioWire;
    }
    return std::any_of(values.begin(), values.end(), into) ? PinFeed::kValueWire : PinFeed::kNone;
}

// A file end holds just a channel number, so input_side decides its name: the receiving side of a
// wire is out.N, the starting side in.N.
std::string Patch::endName(const PatchEnd& end, bool input_side) const {
    if (end.module == kFileChannel) {
        return std::string(input_side ? kOutputChannels : kInputChannels) + "." +
               std::to_string(end.pin);
    }
    const PatchModule& module = modules.at(static_cast<size_t>(end.module));
    return module.name + "." + module.pinAt(end.pin).name;
}

Patch resolvePatch(const PatchFile& file) { return Resolver(file).resolve(); }

void checkInputChannels(const Patch& patch, int32_t channels, const std::string& in_path) {
    for (const PatchWire& w : patch.audio) {
        // With 2 channels, in.1 passes and in.2 is refused. The first such wire in the list is the
        // one reported.
        if (w.from.module != kFileChannel || w.from.pin < channels) {
            continue;
        }
        throw CliError(patch.path + ":" + std::to_string(w.line) + ": wire \"" + w.text +
                       "\": " + in_path + " has " +
                       counted(static_cast<size_t>(channels), "channel", "channels") +
                       ", so there is no in." + std::to_string(w.from.pin));
    }
}

}  // namespace pxcli
