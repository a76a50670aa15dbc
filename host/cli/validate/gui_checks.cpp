// Checks of the GUI side: initialise and close, and random pin values, texts and idling.
#include <array>
#include <bit>
#include <climits>
#include <limits>

#include "gui_instance.h"
#include "host_clock.h"
#include "px_codes.h"
#include "validate/check_support.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

// Together with the idling after each change this sets the length of a round: 64 changes with up
// to 20 idles each are at most 1280 idles.
constexpr int32_t kChangesPerRound = 64;
constexpr int32_t kMostIdlesAtOnce = 20;
constexpr int32_t kLongestIdleStepMs = 250;
constexpr size_t kVeryLongText = 100000;
// The chance that a pin of another type is sent a text instead of a value. Text pins get a text
// every time.
constexpr double kTextChance = 0.3;
// Over the 64 changes of a round this gives about three host state changes.
constexpr double kHostStateChance = 0.05;
constexpr int32_t kHighestHostState = 5;
// Clock readings around zero and just before the signed 32-bit wrap-around.
constexpr std::array<int32_t, 3> kClockStarts{0, -5000, INT32_MAX - 1000};
// Values that tend to break drawing and formatting code: huge ones, the smallest denormal,
// infinity and NaN.
constexpr std::array<float, 9> kSpecialFloats{0.0f,
                                              1.0f,
                                              -1.0f,
                                              0.5f,
                                              1e30f,
                                              -1e30f,
                                              std::numeric_limits<float>::denorm_min(),
                                              std::numeric_limits<float>::infinity(),
                                              std::numeric_limits<float>::quiet_NaN()};
constexpr std::array<int32_t, 6> kSpecialInts{0, 1, -1, 2, INT32_MIN, INT32_MAX};

// Picks one of five kinds with equal chance: empty, very long, malformed, a list with empty items,
// or a plain number.
std::string randomText(std::mt19937_64& random) {
    switch (randomInt(random, 0, 4)) {
    case 0:
        return "";
    case 1:
        return std::string(kVeryLongText, 'x');
    case 2:
        return "\xFF\xFE\xC3(\x80\xED\xA0\x80";  // not valid UTF-8
    case 3:
        // The leading and doubled commas give a parser of comma-separated lists empty items to
        // handle.
        return ",,a,b,,c," + std::to_string(randomInt(random, 0, 999));
    default:
        return std::to_string(randomInt(random, INT32_MIN, INT32_MAX));
    }
}

// Half the values are special ones, the rest ordinary. Nothing is clamped to the pin's own range,
// so an enum or bool pin can be sent 1000 or INT32_MIN.
int32_t randomBits(int32_t datatype, std::mt19937_64& random) {
    const bool special = randomChance(random, 0.5);
    if (datatype == DT_FLOAT) {
        const float value = special ? kSpecialFloats[static_cast<size_t>(
                                          randomInt(random, 0, kSpecialFloats.size() - 1))]
                                    : std::uniform_real_distribution<float>(-2.0f, 2.0f)(random);
        // A float travels as its bit pattern because the caller passes it on through setInt. A
        // numeric conversion would turn 0.5 into 0 and is undefined for NaN.
        return std::bit_cast<int32_t>(value);
    }
    return special
               ? kSpecialInts[static_cast<size_t>(randomInt(random, 0, kSpecialInts.size() - 1))]
               : randomInt(random, -1000, 1000);
}

void failGuiFindings(const pxhost::GuiInstance& gui, Result& result) {
    for (const std::string& finding : gui.findings()) {
        result.fail(finding);
    }
}

}  // namespace

// Initialises a new instance for each flag value, so the second run inherits nothing from the
// first.
void checkGuiInitialiseClose(Context& context, Result& result) {
    if (!hasGuiSide(context)) {
        result.skip("the module offers no GUI side");
        return;
    }
    for (const bool flag : {false, true}) {
        pxhost::GuiInstance gui(context.plugin, context.module->index);
        gui.initialise(flag);
        failGuiFindings(gui, result);
        if (gui.close() != 1) {
            result.fail(std::string("GUI_CLOSE after Initialise(") + (flag ? "true" : "false") +
                        ") does not answer 1");
        }
    }
}

void checkGuiRandomValues(Context& context, Result& result) {
    if (!hasGuiSide(context)) {
        result.skip("the module offers no GUI side");
        return;
    }
    for (int32_t round = 0; round < context.rounds; ++round) {
        // Set before the instance exists, so that a time the GUI stores while it starts up already
        // comes from this clock. From INT32_MAX - 1000, five idles of 250 ms make 1250 ms and
        // reach past the wrap-around.
        pxhost::HostClock::set(kClockStarts[static_cast<size_t>(
            randomInt(context.random, 0, kClockStarts.size() - 1))]);
        pxhost::GuiInstance gui(context.plugin, context.module->index);
        const int32_t pins = gui.pinCount();
        gui.initialise(randomChance(context.random, 0.5));
        // The test of pins keeps the range 0 to pins - 1 from being empty. A GUI without pins is
        // still initialised and closed.
        for (int32_t change = 0; change < kChangesPerRound && pins > 0; ++change) {
            if (randomChance(context.random, kHostStateChance)) {
                gui.setHostState(randomInt(context.random, 0, kHighestHostState));
            }
            const int32_t n = randomInt(context.random, 0, pins - 1);
            if (gui.pin(n).datatype == DT_TEXT || randomChance(context.random, kTextChance)) {
                gui.setText(n, randomText(context.random));
            } else {
                gui.setInt(n, randomBits(gui.pin(n).datatype, context.random));
            }
            // Zero idles are possible, so several changes can arrive before the GUI gets time to
            // react.
            gui.idleFor(randomInt(context.random, 0, kMostIdlesAtOnce),
                        randomInt(context.random, 0, kLongestIdleStepMs));
        }
        failGuiFindings(gui, result);
        if (gui.close() != 1) {
            result.fail("GUI_CLOSE does not answer 1 after random changes");
        }
        // Relies on the order of Outcome, in which kFailed and what ranks above it count as bad.
        // Later rounds would mostly repeat the same finding.
        if (result.outcome() >= Outcome::kFailed) {
            return;
        }
    }
}

}  // namespace pxcli::validate
