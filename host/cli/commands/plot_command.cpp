/*
 * Draws the curve of an audio module's output against its input with gnuplot. The command line is
 * checked first, then the module is loaded and must have one audio input and one audio output,
 * since the sweep feeds one signal and reads one back. The sweep's values travel as a Curve from
 * the player into a gnuplot script that carries the data inline. gnuplot writes to a temporary
 * file, which is committed to the asked path only after gnuplot has ended with success.
 */
#include "commands/plot_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "commands/arguments.h"
#include "commands/option_table.h"
#include "engine/audio_render.h"
#include "engine/one_module_patch.h"
#include "engine/play_defaults.h"
#include "io/atomic_file.h"
#include "io/file_clash.h"
#include "player/signal_play.h"
#include "plugins/plugin_lookup.h"
#include "px_codes.h"
#include "text/cli_error.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

// The shell's status for a command it could not find.
constexpr int kCommandNotFound = 127;

// The two vectors pair up by index: output[i] belongs to input[i], so output must be no shorter
// than input.
struct Curve {
    std::vector<float> input;
    std::vector<float> output;
};

std::string terminalFor(const std::string& path) {
    const auto endsWith = [&path](const std::string& suffix) {
        // The size test comes first because the subtraction is unsigned and would wrap for a path
        // shorter than the suffix. For curve.svg the compare starts at 9 - 4 = 5. Case counts, so
        // .SVG does not match.
        return path.size() >= suffix.size() &&
               path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".svg")) {
        return "svg size 800,500 dynamic font 'sans,12'";
    }
    if (endsWith(".png")) {
        return "pngcairo size 800,500 font 'sans,10'";
    }
    throw UsageError("the picture must be a .svg or .png file, not " + path);
}

// gnuplot quotes: single quotes, doubled inside.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        // A quote inside is written twice: it's becomes 'it''s'.
        out += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return out + "'";
}

std::string gnuplotScript(const std::string& terminal, const std::string& picture,
                          const std::string& title, const Curve& curve, double scale,
                          bool add_input) {
    const std::string axis = scale == 1.0 ? "" : " x " + shortNumber(scale);
    std::ostringstream script;
    // noenhanced keeps gnuplot from reading the underscore in a name such as zk_4Shaping as a
    // subscript. The rows go into the named block $data, which both curves can read without a
    // second copy.
    script << "set terminal " << terminal << "\nset output " << quoted(picture) << '\n'
           << "set title " << quoted(title) << " noenhanced\n"
           << "set xlabel " << quoted("input" + axis) << " noenhanced\n"
           << "set ylabel " << quoted("value" + axis) << " noenhanced\n"
           << "set grid\nset key top left\n$data << EOD\n";
    for (size_t i = 0; i < curve.input.size(); ++i) {
        const double in = curve.input[i];
        const double out = curve.output[i];
        // A row is the scaled input, output and sum: with scale 2, an input of 0.5 and an output
        // of 0.25 give 1, 0.5 and 1.5.
        script << shortNumber(in * scale) << ' ' << shortNumber(out * scale) << ' '
               << shortNumber((in + out) * scale) << '\n';
    }
    script << "EOD\nplot ";
    // The sum is listed first, so the output curve is drawn over it.
    if (add_input) {
        script << "$data using 1:3 with lines linewidth 2 title 'input + output', ";
    }
    script << "$data using 1:2 with lines linewidth 2 title 'output'\n";
    return script.str();
}

// Feeds the script to gnuplot's standard input, so none of its text passes through the shell's
// command line.
void runGnuplot(const std::string& script) {
    FILE* pipe = popen("gnuplot", "w");
    if (pipe == nullptr) {
        throw CliError("cannot start gnuplot");
    }
    std::fwrite(script.data(), 1, script.size(), pipe);
    // pclose waits for gnuplot to end, so its exit status is known here. A missing gnuplot shows
    // only now: popen starts a shell, which succeeds, and the shell then ends with status 127.
    const int status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCommandNotFound) {
        throw CliError("gnuplot is not installed (Debian package gnuplot-nox)");
    }
    // WEXITSTATUS has a meaning only after a normal exit, hence WIFEXITED first; an end by a
    // signal counts as a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw CliError("gnuplot could not draw the picture");
    }
}

}  // namespace

const CommandUsage kPlotUsage{
    "plot",
    "pxhost plot PLUGIN MODULE OUT.svg|OUT.png [--set PIN=VALUE]... "
    "[--from X] [--to X] [--points N] [--scale K] [--add-input]",
    "draw an audio module's output against its input",
    {&kSetPinOption, &kFromOption, &kToOption, &kPointsOption, &kScaleOption, &kAddInputOption},
    "pxhost plot utilkit zk_4Shaping curve.svg --set X1=0.5"};

namespace {

// The sweep the command line asks for.
struct PlotRequest {
    std::string plugin;
    std::string module;
    std::string picture;
    std::string terminal;
    double from = 0.0;
    double to = 0.0;
    size_t points = 0;
    double scale = 0.0;
    bool add_input = false;
};

PlotRequest parseRequest(const Arguments& args) {
    args.expectPositional(kPlotUsage.synopsis);
    // The initializers run in this order, so a wrong picture ending is refused before the numbers
    // are read. The numbers are dereferenced without a test, so their options need a value even
    // when the user gives none.
    PlotRequest request{.plugin = args.positional()[0],
                        .module = args.positional()[1],
                        .picture = args.positional()[2],
                        .terminal = terminalFor(args.positional()[2]),
                        .from = *args.number("from"),
                        .to = *args.number("to"),
                        .points = static_cast<size_t>(*args.whole("points")),
                        .scale = *args.number("scale"),
                        .add_input = args.flag("add-input")};
    // Written as a negation so that a NaN at either end is refused too, as are equal ends.
    if (!(request.from < request.to)) {
        throw UsageError("--from must be below --to");
    }
    refuseFileClashes({{"the plug-in", findPluginFile(request.plugin).value_or("")}},
                      {{"OUT", request.picture}});
    return request;
}

// The module's output over the sweep, played as one block so that the curve does not
// depend on where blocks begin.
Curve playSweep(const PlotRequest& request, const Patch& patch) {
    Curve curve;
    for (size_t i = 0; i < request.points; ++i) {
        // Both ends are included: from -1 to 1 with 5 points gives -1, -0.5, 0, 0.5 and 1. The
        // divisor points - 1 is what puts the last point on the upper end.
        curve.input.push_back(
            static_cast<float>(request.from + (request.to - request.from) * static_cast<double>(i) /
                                                  static_cast<double>(request.points - 1)));
    }
    AudioGraphSetup setup;
    setup.sample_rate = static_cast<float>(kDefaultRate);
    setup.block_size = static_cast<int32_t>(request.points);
    // One signal goes in and the first output is taken; plotCommand has checked that the module
    // has one of each.
    curve.output = playSignals(patch, setup, {curve.input})[0];
    return curve;
}

void drawCurve(const PlotRequest& request, const std::string& module_name,
               const std::vector<PinSetting>& settings, const Curve& curve) {
    std::vector<std::string> set_texts;
    for (const PinSetting& s : settings) {
        set_texts.push_back(s.pin.name + "=" + s.text);
    }
    // A setting of X1 to 0.5 on zk_4Shaping gives the title "zk_4Shaping (X1=0.5)"; without
    // settings the title is the name alone.
    const std::string title =
        module_name + (set_texts.empty() ? std::string() : " (" + joined(set_texts, ", ") + ")");
    AtomicFile output(request.picture);
    runGnuplot(gnuplotScript(request.terminal, output.temporaryPath(), title, curve, request.scale,
                             request.add_input));
    // Reached only if gnuplot succeeded, since runGnuplot throws otherwise.
    output.commit();
    // The range is printed unscaled, as given to --from and --to, while the picture's axes carry
    // the scale.
    std::cout << "drew " << module_name << " over " << request.points << " inputs from "
              << shortNumber(request.from) << " to " << shortNumber(request.to) << " into "
              << request.picture << '\n';
}

}  // namespace

int plotCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kPlotUsage.options);
    const PlotRequest request = parseRequest(args);
    const auto plugin = loadPlugin(request.plugin);
    const pxhost::ModuleInfo module = findModule(*plugin, request.module);
    const std::vector<PinInfo> pins = describePins(*plugin, module.index);
    if (audioPins(pins, DR_IN).size() != 1 || audioPins(pins, DR_OUT).size() != 1) {
        throw CliError(module.name + " has " +
                       counted(audioPins(pins, DR_IN).size(), "audio input", "audio inputs") +
                       " and " +
                       counted(audioPins(pins, DR_OUT).size(), "audio output", "audio outputs") +
                       "; plot draws modules with one of each");
    }
    const std::vector<PinSetting> settings = parseAudioValueSettings(pins, args.values("set"));
    const Curve curve = playSweep(request, oneModulePatch(*plugin, module, pins, settings));
    drawCurve(request, module.name, settings, curve);
    return 0;
}

}  // namespace pxcli
