/*
 * Supplies validation checks with pin lists, random test settings and signals, and a way to report
 * what the host found. The random helpers draw from the generator passed in and keep no state of
 * their own, so the same seed and the same order of calls repeat a run on the same standard
 * library. Adding or reordering a draw changes the ones after it. The pin helpers return either
 * copies of descriptions or positions, in the order of the pins.
 */
#include "validate/check_support.h"

#include <array>
#include <bit>

#include "gui_instance.h"
#include "px_choices.h"
#include "px_codes.h"
#include "text/text_format.h"

namespace pxcli::validate {
namespace {

constexpr std::array<float, 11> kCommonRates{8000.0f,   11025.0f,  22050.0f, 44100.0f,
                                             48000.0f,  88200.0f,  96000.0f, 176400.0f,
                                             192000.0f, 384000.0f, 768000.0f};
constexpr float kLowestRate = 8000.0f;
constexpr float kHighestRate = 768000.0f;
constexpr std::array<int32_t, 16> kBlockSizes{1,   2,   3,   7,   13,   31,   64,   97,
                                              128, 256, 509, 512, 1024, 2039, 2048, 4096};
constexpr int32_t kLargestIntValue = 100;

}  // namespace

// Needs a module check's context: the module pointer is null for plug-in checks. The same holds
// for hasGuiSide().
std::vector<PinInfo> modulePins(const Context& context) {
    return describePins(context.plugin, context.module->index);
}

bool hasGuiSide(const Context& context) {
    // Finds out by making a real GUI instance, which is destroyed again on return.
    pxhost::GuiInstance gui(context.plugin, context.module->index);
    return gui.valid();
}

int32_t randomInt(std::mt19937_64& random, int32_t least, int32_t most) {
    // Both ends are included, so callers picking an array index pass the size minus 1. The least
    // value must not exceed the most.
    return std::uniform_int_distribution<int32_t>(least, most)(random);
}

bool randomChance(std::mt19937_64& random, double probability) {
    return std::bernoulli_distribution(probability)(random);
}

float randomSampleRate(std::mt19937_64& random) {
    // Half of the draws take a common rate. The others come from the whole range and are mostly
    // fractional.
    if (randomChance(random, 0.5)) {
        return kCommonRates[static_cast<size_t>(randomInt(random, 0, kCommonRates.size() - 1))];
    }
    return std::uniform_real_distribution<float>(kLowestRate, kHighestRate)(random);
}

int32_t randomBlockSize(std::mt19937_64& random) {
    // Three draws in four take a listed size, and the rest are uniform from 1 to kLargestBlock.
    if (randomChance(random, 0.75)) {
        return kBlockSizes[static_cast<size_t>(randomInt(random, 0, kBlockSizes.size() - 1))];
    }
    return randomInt(random, 1, kLargestBlock);
}

void fillNoise(float* samples, int32_t count, std::mt19937_64& random) {
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int32_t i = 0; i < count; ++i) {
        samples[i] = noise(random);
    }
}

// Returns the value as 32 raw bits, to be read back by the pin's datatype. Enums, bools and ints
// are plain integers, while a float keeps its bit pattern: 0.5 is returned as 0x3F000000.
int32_t randomValueBits(const PinInfo& pin, std::mt19937_64& random) {
    switch (pin.datatype) {
    case DT_ENUM: {
        std::vector<int32_t> values;
        px_for_each_choice(pin.choices.value_or(""),
                           [&values](const PXChoice& choice) { values.push_back(choice.value); });
        // With no choices the index range below would be 0 to -1, which the distribution does not
        // accept.
        if (values.empty()) {
            return 0;
        }
        return values[static_cast<size_t>(
            randomInt(random, 0, static_cast<int32_t>(values.size()) - 1))];
    }
    case DT_BOOL:
        return randomInt(random, 0, 1);
    case DT_INT:
        return randomInt(random, 0, kLargestIntValue);
    default:
        return std::bit_cast<int32_t>(std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
    }
}

std::vector<PinInfo> valueInputs(const std::vector<PinInfo>& pins) {
    std::vector<PinInfo> inputs;
    for (const PinInfo& pin : pins) {
        // Text pins are left out because randomValueBits() has only 32 bits to return and would
        // treat them as floats.
        if (!pin.guiOnly() && !pin.isAudio() && pin.direction == DR_IN && pin.datatype != DT_TEXT) {
            inputs.push_back(pin);
        }
    }
    return inputs;
}

void failFindings(const pxhost::AudioInstance& audio, const std::string& situation,
                  Result& result) {
    // Repeats are folded before the situation is added, so a finding reads like "late event (3
    // times) (44100 Hz, blocks of 64)" and counts as one failure note.
    for (const std::string& finding : repeatsCounted(audio.findings())) {
        result.fail(finding + " (" + situation + ")");
    }
}

std::string settingText(const pxhost::AudioConfig& config) {
    return shortNumber(config.sample_rate) + " Hz, blocks of " + std::to_string(config.block_size) +
           (config.in_place ? ", in place" : "");
}

// The numbers returned are positions for audio.pin(), counted over all pins. If only pins 1 and 4
// match, the result is 1 and 4, not 0 and 1.
std::vector<int32_t> audioPins(const pxhost::AudioInstance& audio, int32_t direction) {
    std::vector<int32_t> found;
    for (int32_t n = 0; n < audio.pinCount(); ++n) {
        if (audio.pin(n).datatype == DT_FSAMPLE && audio.pin(n).direction == direction) {
            found.push_back(n);
        }
    }
    return found;
}

}  // namespace pxcli::validate
