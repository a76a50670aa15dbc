/*
 * Holds one row per command-line option, with its name, help, kind, range and default, for
 * commands to list by address in their usage. Arguments is built from those lists and printManual
 * prints them, so one row serves both parsing and documentation. Commands look options up by name,
 * so a command may list just one of the rows that share a name, such as the three called "strict".
 * A default_value is text that stands in for an option left out, while a default_note only tells
 * the reader what happens then. Rows without a kind are flags and take no value.
 */
#include "commands/option_table.h"

#include "engine/play_defaults.h"
#include "io/sound_file.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

// A double, so the limits built on it are doubles too, like the least and most fields: a week is 7
// * 24 * 3600 = 604800 seconds.
constexpr double kSecondsPerHour = 3600.0;
// A live or panel run may go on for a week; a generated signal is a file, an hour at most.
constexpr double kMaxRunSeconds = 7 * 24 * kSecondsPerHour;
constexpr double kMaxToneSeconds = kSecondsPerHour;
// The largest value of the uint16_t that panelPort casts to. With a higher limit 65536 would wrap
// to 0, which asks for any free port.
constexpr double kMaxPort = 65535;
constexpr double kMaxChannels = 64;
constexpr double kLeastLevelDb = -200.0;
constexpr double kLargestPlotInput = 1e6;
constexpr double kMinPoints = 2;
constexpr double kMaxPoints = 1000000;
constexpr double kMaxFrames = 1000000;
constexpr double kMaxTimeout = 3600;
constexpr double kMaxBudget = 7 * 24 * kSecondsPerHour;
// Seeds are printed as whole numbers and must come back exactly through a double bound.
constexpr double kMaxSeed = 9007199254740991.0;

}  // namespace

// Kept as text because the pin's name and value can only be checked against a module. This form
// has no module name, so it suits commands that run a single module; kSetModulePinOption is the
// form for patches.
const OptionUsage kSetPinOption{
    .name = "set",
    .value = "PIN=VALUE",
    .help = "set a value pin (by name or index) before the run; repeatable",
    .kind = OptionKind::kText,
    .default_note = "the pins' defaults"};
const OptionUsage kSetModulePinOption{
    .name = "set",
    .value = "MODULE.PIN=VALUE",
    .help =
        "with --live, set an audio-side input from the first period; repeatable. Lines "
        "\"set MODULE.PIN=VALUE\" on standard input set values at the next period",
    .kind = OptionKind::kText,
    .mode = OptionMode::kLive};
// patchCommand dereferences whole("block") without a test, so this row must keep a default_value.
// It is made from the constant, so the printed default and the one used can't drift apart.
const OptionUsage kBlockOption{.name = "block",
                               .value = "N",
                               .help = "the host's block size",
                               .kind = OptionKind::kWhole,
                               .least = 1,
                               .most = static_cast<double>(kMaxBlock),
                               .unit = "frames",
                               .default_value = std::to_string(kDefaultBlock),
                               .mode = OptionMode::kOffline};
const OptionUsage kRateOption{.name = "rate",
                              .value = "R",
                              .help = "the sample rate the run plays at, and OUT's",
                              .kind = OptionKind::kNumber,
                              .least = kMinRate,
                              .most = kMaxRate,
                              .unit = "Hz",
                              .default_value = shortNumber(kDefaultRate),
                              .mode = OptionMode::kOffline};
// The same for a command with an input file, whose rate it takes by default.
const OptionUsage kInputRateOption = [] {
    // The copy needs kRateOption to be built already. Objects in one file are initialised from top
    // to bottom, so this row must stay below it.
    OptionUsage row = kRateOption;
    // With a default left here, the fallback that patch passes to number("rate", ...) would have
    // no use. Cleared, a 44100 Hz IN makes the run play at 44100 unless --rate is given.
    row.default_value.clear();
    row.default_note = "IN's, else " + shortNumber(kDefaultRate);
    return row;
}();
// No default_value, since the default depends on OUT's format: sampleBits then answers nothing and
// formatForPath gets to choose.
const OptionUsage kBitsOption{.name = "bits",
                              .value = "16|24|32",
                              .help = "integer (16, 24) or float (32) samples in OUT",
                              .kind = OptionKind::kChoice,
                              .default_note = "float, 24 in FLAC",
                              .choices = {"16", "24", "32"},
                              .mode = OptionMode::kOffline};
const OptionUsage kDitherOption{
    .name = "dither",
    .help = "add triangular (TPDF) dither, from a fixed seed, to integer samples",
    .default_note = "off"};
const OptionUsage kNoDitherOption{
    .name = "no-dither",
    .help = "round integer samples as they are, to the bit every time (the default)"};
// The alias is stored with its dash and the name without, because the manual adds "--" to the name
// alone and prints the alias as it stands.
const OptionUsage kStreamTypeOption{.name = "type",
                                    .value = kStreamTypes,
                                    .help = "the format of OUT when it is \"-\"",
                                    .kind = OptionKind::kText,
                                    .default_value = "wav",
                                    .choices = {"wav", "flac", "aiff"},
                                    .alias = "-t"};
// patch also needs the meaning that kStrictRealtimeOption has, but reads a single flag("strict"),
// so it lists this row and adds the live meaning as a note.
const OptionUsage kStrictOutputOption{
    .name = "strict",
    .help = "make a non-finite output sample, or a clipped integer one, an error",
    .default_note = "a warning"};
const OptionUsage kStrictRealtimeOption{
    .name = "strict",
    .help = "make any allocation, lock, sleep or I/O in the audio callback an error (exit 1)"};
const OptionUsage kJsonOption{
    .name = "json",
    .help = "print the results as one JSON document (docs/pxhost.md has its shape)"};
const OptionUsage kScriptOption{.name = "script",
                                .value = "FILE",
                                .help = "the timed script to play (run's commands)",
                                .kind = OptionKind::kText};
// Must not get a default_value: readLength takes a present value as the user's, and refuses it
// offline when the patch reads an input file. Offline, 2.5 s at 48000 Hz becomes 120000 frames; on
// a panel it is 2500 ms of wall-clock time after the script.
const OptionUsage kSecondsOption{.name = "seconds",
                                 .value = "S",
                                 .help = "the run's length",
                                 .kind = OptionKind::kNumber,
                                 .least = 0,
                                 .most = kMaxRunSeconds,
                                 .unit = "s",
                                 .default_note = "IN's, else the script's, or until Ctrl-C"};
const OptionUsage kInPlaceOption{
    .name = "in-place",
    .help = "an output writes into its module's input buffer where nothing else reads it",
    .mode = OptionMode::kOffline};
// Marked offline like --in-place, as it chooses how the host itself drives the two sides; in a
// JACK session the server calls the audio side.
const OptionUsage kThreadsOption{
    .name = "threads",
    .help = "audio side on one thread, GUI side on another, as the host runs them",
    .default_note = "one thread, the same output",
    .mode = OptionMode::kOffline};
const OptionUsage kPanelOption{
    .name = "panel",
    .help =
        "play live at the wall clock's pace for a page in the browser at the address "
        "printed (panel.md among the guides), until Ctrl-C or the page's Stop",
    .mode = OptionMode::kPanel};
// The default "0" lets panelPort dereference whole("port") when the option is left out.
// panelRequested asks value("port") instead, to refuse a port given without --panel.
const OptionUsage kPortOption{.name = "port",
                              .value = "N",
                              .help = "the panel's port on 127.0.0.1, 0 for any free port",
                              .kind = OptionKind::kWhole,
                              .least = 0,
                              .most = kMaxPort,
                              .default_value = "0",
                              .mode = OptionMode::kPanel};
const OptionUsage kOpenOption{.name = "open",
                              .help = "with --panel, show the page in your browser (xdg-open)",
                              .mode = OptionMode::kPanel};
// patchCommand tests this flag before anything else: set, the run goes to patchLive; unset,
// refuseMode turns away the rows marked kLive, such as --connect and --loop.
const OptionUsage kLiveOption{
    .name = "live",
    .help =
        "play the patch through a JACK server, a port per in.N and out.N channel, the "
        "server's period and rate (pxhost play's options and report)"};
const OptionUsage kClientNameOption{.name = "name",
                                    .value = "NAME",
                                    .help = "the JACK client's name",
                                    .kind = OptionKind::kText,
                                    .default_value = "pxhost",
                                    .mode = OptionMode::kLive};
const OptionUsage kConnectOption{
    .name = "connect",
    .help =
        "connect the outputs to the system's playback ports, and the inputs to its capture "
        "ports when there is no IN",
    .mode = OptionMode::kLive};
const OptionUsage kLoopOption{
    .name = "loop", .help = "play IN again from its start when it ends", .mode = OptionMode::kLive};

// Shares its name with kSecondsOption but has a default and a lower limit, an hour, because the
// result is a file whose size grows with the length.
const OptionUsage kToneSecondsOption{.name = "seconds",
                                     .value = "S",
                                     .help = "the length",
                                     .kind = OptionKind::kNumber,
                                     .least = 0,
                                     .most = kMaxToneSeconds,
                                     .unit = "s",
                                     .default_value = "1"};
const OptionUsage kChannelsOption{.name = "channels",
                                  .value = "N",
                                  .help = "how many channels",
                                  .kind = OptionKind::kWhole,
                                  .least = 1,
                                  .most = kMaxChannels,
                                  .default_value = "2"};
// Full scale is 0 dB, the upper limit. The default is a note because -6.02 is rounded: 10^(-6.02 /
// 20) is about 0.50003, not exactly one half.
const OptionUsage kLevelOption{.name = "level",
                               .value = "DB",
                               .help =
                                   "channel 0's peak in dB of full scale, channel k's the "
                                   "level / (k + 1)",
                               .kind = OptionKind::kNumber,
                               .least = kLeastLevelDb,
                               .most = 0,
                               .unit = "dB",
                               .default_note = "-6.02, half of full scale"};
// The limit is half of the highest rate the host accepts. The true one depends on --rate, for
// example 24000 Hz at 48000, and a fixed row can't hold a limit that depends on another option.
const OptionUsage kFrequencyOption{
    .name = "frequency",
    .value = "F",
    .help = "a sine of F Hz, up to half the rate, channel k's of F x (k + 1)",
    .kind = OptionKind::kNumber,
    .least = 0,
    .most = kMaxRate / 2,
    .unit = "Hz",
    .default_value = "440"};
// Two numbers in one word, so it is text here, and least and most can't bound either frequency.
const OptionUsage kSweepOption{.name = "sweep",
                               .value = "F1:F2",
                               .help =
                                   "an exponential sweep from F1 to F2 Hz over the length "
                                   "instead",
                               .kind = OptionKind::kText};
const OptionUsage kNoiseOption{.name = "noise",
                               .value = "white|pink",
                               .help = "white or pink noise, from a fixed seed, instead",
                               .kind = OptionKind::kChoice,
                               .choices = {"white", "pink"}};

// Each end is bounded on its own. That --from lies below --to concerns two options, which a row
// can't express.
const OptionUsage kFromOption{.name = "from",
                              .value = "X",
                              .help = "the smallest input drawn",
                              .kind = OptionKind::kNumber,
                              .least = -kLargestPlotInput,
                              .most = kLargestPlotInput,
                              .default_value = "-1"};
const OptionUsage kToOption{.name = "to",
                            .value = "X",
                            .help = "the largest input drawn",
                            .kind = OptionKind::kNumber,
                            .least = -kLargestPlotInput,
                            .most = kLargestPlotInput,
                            .default_value = "1"};
// Two points are the fewest that can hold both ends of the range. The default is odd so that even
// steps from -1 to 1 are a round 0.002 and one of them falls on 0.
const OptionUsage kPointsOption{.name = "points",
                                .value = "N",
                                .help = "how many inputs are swept through",
                                .kind = OptionKind::kWhole,
                                .least = kMinPoints,
                                .most = kMaxPoints,
                                .default_value = "1001"};
// Negative factors are in range and mirror both axes.
const OptionUsage kScaleOption{.name = "scale",
                               .value = "K",
                               .help = "multiply both axes by K",
                               .kind = OptionKind::kNumber,
                               .least = -kLargestPlotInput,
                               .most = kLargestPlotInput,
                               .default_value = "1"};
const OptionUsage kAddInputOption{
    .name = "add-input",
    .help = "also draw input + output, the curve of a module that outputs a difference",
    .default_note = "off"};

// 0 is accepted and shows no frames, which leaves the rest of the output.
const OptionUsage kFramesOption{.name = "frames",
                                .value = "N",
                                .help = "how many of the first frames to show",
                                .kind = OptionKind::kWhole,
                                .least = 0,
                                .most = kMaxFrames,
                                .default_value = "8"};
const OptionUsage kAgainstOption{
    .name = "against",
    .value = "REF",
    .help =
        "also give each channel's largest difference from the sound file REF, of the same "
        "shape",
    .kind = OptionKind::kText,
    .default_note = "none"};
// Whole seconds from 1 up, so 0 can't be used to mean no limit. kCheckTimeoutOption has the same
// name and range but a default of 60, so a command lists one or the other.
const OptionUsage kListTimeoutOption{
    .name = "timeout",
    .value = "S",
    .help = "give up on a plug-in that has not listed its modules after S seconds",
    .kind = OptionKind::kWhole,
    .least = 1,
    .most = kMaxTimeout,
    .unit = "s",
    .default_value = "10"};
const OptionUsage kMarkdownOption{
    .name = "markdown",
    .help = "print the table in Markdown, as the module pages hold it",
    .default_note = "aligned text"};

// kMaxSeed is 2^53 - 1. Beyond 2^53 doubles skip whole numbers: 2^53 + 1 rounds to 2^53, and the
// printed seed would replay another run. There is no default_value, so a command can tell that no
// seed was given and make a new one.
const OptionUsage kSeedOption{.name = "seed",
                              .value = "N",
                              .help = "replay the run with this seed",
                              .kind = OptionKind::kWhole,
                              .least = 0,
                              .most = kMaxSeed,
                              .default_note = "a new one, printed"};
const OptionUsage kValidateStrictOption{
    .name = "strict",
    .help = "more random trials, and every warning fails the run",
    .default_note = "off"};
const OptionUsage kQuickOption{
    .name = "quick", .help = "fewer random trials, for test suites", .default_note = "off"};
// A crash in a plug-in then ends pxhost too, where a child would have died alone.
const OptionUsage kInProcessOption{.name = "in-process",
                                   .help = "run the checks in pxhost itself, for a debugger",
                                   .default_note = "each in a child"};
const OptionUsage kSkipOption{.name = "skip",
                              .value = "CHECK",
                              .help = "leave a check out, reported as skipped; repeatable",
                              .kind = OptionKind::kText,
                              .default_note = "none"};
// Check names stay text here, as in --skip, because the table of options doesn't know which checks
// exist.
const OptionUsage kOnlyOption{.name = "only",
                              .value = "CHECK",
                              .help = "run only the checks named; repeatable",
                              .kind = OptionKind::kText,
                              .default_note = "every check"};
const OptionUsage kModuleOption{
    .name = "module",
    .value = "NAME",
    .help = "check only the modules named, by name, id or index; repeatable",
    .kind = OptionKind::kText,
    .default_note = "every module"};
const OptionUsage kCheckTimeoutOption{
    .name = "timeout",
    .value = "S",
    .help = "stop a child after S seconds; the module's other checks are then not run",
    .kind = OptionKind::kWhole,
    .least = 1,
    .most = kMaxTimeout,
    .unit = "s",
    .default_value = "60"};
// Limits the whole run, where --timeout limits one child. Without a default_value the run has no
// limit unless the user sets one.
const OptionUsage kBudgetOption{
    .name = "budget",
    .value = "S",
    .help = "stop starting checks after S seconds for the whole run, which then fails",
    .kind = OptionKind::kWhole,
    .least = 1,
    .most = kMaxBudget,
    .unit = "s",
    .default_note = "none"};
const OptionUsage kJunitOption{.name = "junit",
                               .value = "FILE",
                               .help = "also write the results as JUnit XML into FILE",
                               .kind = OptionKind::kText,
                               .default_note = "none"};
// Answers nothing when --bits is left out, so the caller can tell "not given" from a chosen size.
// The cast loses nothing, as the row's choices end at 32.
std::optional<int32_t> sampleBits(const Arguments& args) {
    const std::optional<int64_t> bits = args.whole("bits");
    return bits ? std::optional<int32_t>(static_cast<int32_t>(*bits)) : std::nullopt;
}

// A flag that replaces the run instead of adjusting it, so it has no default to describe.
const OptionUsage kListChecksOption{.name = "list-checks",
                                    .help = "print the table of checks and stop"};

}  // namespace pxcli
